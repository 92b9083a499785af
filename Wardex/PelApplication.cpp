#include "PelApplication.h"

#include <DialogService.h>

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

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
        DialogService::current().ask(nullptr,
                                     DialogMessage::withTexts(QMessageBox::Information, tr("Ruruv Avarodi Rorure"),
                                                              tr("The program is already running"), {tr("ok")}));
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
