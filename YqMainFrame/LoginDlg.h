// The login dialog (stand-in until the real dialog lands): shows
// "Connect to Server" and ends with 0 when closed.
#pragma once

#include <QDialog>

class LoginDlg : public QDialog
{
    Q_OBJECT

public:
    enum LoginType {
        NormalStart = 0,
        UserRestart = 2,
        CrashRestart = 3,
    };

    explicit LoginDlg(LoginType type, QWidget* parent = nullptr);
};
