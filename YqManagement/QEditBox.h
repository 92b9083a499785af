// A retention time edited as a number with a unit (Day, Hour, Minute) and
// exchanged with its users in minutes.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QIntValidator;
class QLineEdit;

class YQMANAGEMENT_EXPORT QEditBox : public QWidget
{
    Q_OBJECT

public:
    enum Unit { Day = 0, Hour = 1, Minute = 2 };

    explicit QEditBox(QWidget* parent = nullptr);
    ~QEditBox() override;

    // Shows a number of minutes in the largest whole unit.
    void setText(const QString& minutes);
    // The value in minutes.
    QString time() const;

    QLineEdit* numberField() const { return m_number; }
    QComboBox* unitChoice() const { return m_unit; }

signals:
    void textChanged(const QString& text);

public slots:
    void textCheck();
    void textCheck(const QString& text);
    void lengthChange(int i);

private:
    QLineEdit* m_number = nullptr;
    QComboBox* m_unit = nullptr;
    QIntValidator* m_validator = nullptr;
};
