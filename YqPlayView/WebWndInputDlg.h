// Asks for a web page's address: a URL or the path of a local HTML file.
// Whatever the line edit holds is the address: there is no validation.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class YQPLAYVIEW_EXPORT WebWndInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit WebWndInputDlg(QWidget* parent = nullptr);
    ~WebWndInputDlg() override;

    QString webAddress() const;
    QLineEdit* addressEdit() const { return _addressEdit; }
    QPushButton* browseButton() const { return _browseBtn; }
    QPushButton* okButton() const { return _okBtn; }
    QPushButton* cancelButton() const { return _cancelBtn; }

public slots:
    void onBtnPreviewClicked();
    void onBtnOKClicked();
    void onBtnCancelClicked();

private:
    QLineEdit* _addressEdit = nullptr;
    QPushButton* _browseBtn = nullptr;
    QPushButton* _okBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
};
