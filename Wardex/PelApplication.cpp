#include "PelApplication.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>

namespace {

const int kConnectWaitMs = 500;

} // namespace

PelApplication::PelApplication(int& argc, char** argv, int)
    : QApplication(argc, argv)
{
}

PelApplication::~PelApplication()
{
    exitProcess();
}

bool PelApplication::isExistProcess(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::ReadWrite);
    if (socket.waitForConnected(kConnectWaitMs)) {
        QMessageBox::information(nullptr, tr("Ruruv Avarodi Rorure"), tr("The program is already running"),
                                 tr("ok"), QString(), QString(), 0, -1);
        return true;
    }
    listenOn(name);
    return false;
}

void PelApplication::listenOn(const QString& name)
{
    // A crashed instance leaves its socket entry behind; nobody answers on
    // it, so it is ours to clear.
    QLocalServer::removeServer(name);
    _localServer = new QLocalServer(this);
    connect(_localServer, &QLocalServer::newConnection, this, &PelApplication::newLocalSocketConnection);
    if (_localServer->listen(name))
        return;
    if (_localServer->serverError() != QAbstractSocket::AddressInUseError)
        return;
    // removeServer knows where the socket lives; a file of that name in the
    // working folder is somebody else's and stays.
    QLocalServer::removeServer(name);
    _localServer->listen(name);
}

void PelApplication::exitProcess()
{
    if (_localServer == nullptr)
        return;
    _localServer->close();
    delete _localServer;
    _localServer = nullptr;
}

void PelApplication::newLocalSocketConnection()
{
    qDebug() << "new process startup";
}
