#include "LoginDlg.h"

LoginDlg::LoginDlg(LoginType, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Connect to Server"));
    setFixedSize(584, 390);
}
