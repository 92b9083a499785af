// A recording folder in a read-only field with a browse button. A folder is
// taken only after it was made (with its parents) and a probe file could be
// opened for writing in it; an "in.txt" already there is left untouched.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QWidget>

class CPathEdit;
class QPushButton;

class YQMANAGEMENT_EXPORT QPathEditButton : public QWidget
{
    Q_OBJECT

public:
    // The recording folder field of a storage record holds 255 bytes.
    static constexpr int kMaxPathBytes = 255;

    // The text goes into the field as it is, unchecked.
    explicit QPathEditButton(const QString& text, QWidget* parent = nullptr);
    ~QPathEditButton() override;

    QString text() const;
    // Checks and takes a folder as validPath does.
    void setText(const QString& path);

    QPushButton* browseButton() const { return m_button; }

signals:
    void textChanged(const QString& text);

public slots:
    void selPath();
    void setBtnShow();
    void setBtnHide();
    void validPath(const QString& path);

private:
    bool writable(const QString& path) const;
    void refuse(const QString& text);

    CPathEdit* m_edit = nullptr;
    QPushButton* m_button = nullptr;
};
