// The login dialog (stand-in until the real dialog lands): shows
// "Connect to Server" and ends with 0 when closed.
#pragma once

#include <QDialog>

enum LoginType : int {
    NormalLogin = 0,
    UserRestartLogin = 2,
    CrashRestartLogin = 3,
};

class LoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDlg(LoginType type, QWidget* parent = nullptr);
};
