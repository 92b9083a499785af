// The form of one configured device: name, port and credentials can be
// changed (and the channel count of a fisheye device); "Ok" stores the
// form into the dialog's record, which the caller takes.
#pragma once

#include <YqManagementGlobal.h>

#include <qd/QdRecords.h>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class YQMANAGEMENT_EXPORT EditDevicesDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { FullForm = 0, CredentialsOnly = 1 };

    explicit EditDevicesDlg(QWidget* parent = nullptr);

    void setDlgMode(int mode);
    void setData(const __tagQdDeviceNetParam& record);
    const __tagQdDeviceNetParam& data() const { return _record; }

    QLineEdit* nameEdit() const { return _nameEdit; }
    QLineEdit* addressEdit() const { return _ipEdit; }
    QLineEdit* portEdit() const { return _portEdit; }
    QComboBox* protocolBox() const { return _protocol; }
    QLineEdit* channelEdit() const { return _channelEdit; }
    QLineEdit* userEdit() const { return _userEdit; }
    QLineEdit* passwordEdit() const { return _passwordEdit; }
    QPushButton* okButton() const { return _okBtn; }
    QPushButton* cancelButton() const { return _cancelBtn; }

public slots:
    void onOkBtnClicked();

private:
    QLabel* _nameLabel = nullptr;
    QLineEdit* _nameEdit = nullptr;
    QLabel* _ipLabel = nullptr;
    QLineEdit* _ipEdit = nullptr;
    QLabel* _portLabel = nullptr;
    QLineEdit* _portEdit = nullptr;
    QLabel* _protocolLabel = nullptr;
    QComboBox* _protocol = nullptr;
    QLabel* _channelLabel = nullptr;
    QLineEdit* _channelEdit = nullptr;
    QLineEdit* _userEdit = nullptr;
    QLineEdit* _passwordEdit = nullptr;
    QPushButton* _okBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
    int _mode = FullForm;
    __tagQdDeviceNetParam _record;
};
