// The reference for the client's start-up: a bare Qt widgets program that
// shows one empty dialog of the login dialog's size and waits.
#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Bare Dialog");
    dialog.setFixedSize(584, 390);
    dialog.show();
    return application.exec();
}
