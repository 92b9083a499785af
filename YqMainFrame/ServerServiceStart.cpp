#include "ServerServiceStart.h"

#include "NotifyWidget.h"

#include <ServiceControl.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

namespace {

const char* const kServiceName = "Orvane_Server";
// Returned by the service check when the server process is not running.
const int kServiceStopped = 4;

QString noticeTitle()
{
    return QCoreApplication::translate("MainWindow", "Server service");
}

} // namespace

ServerServiceStart::ServerServiceStart(QObject* receiver, NotifyWidget* strip, ShowNotice show)
    : _receiver(receiver), _strip(strip), _show(std::move(show))
{
}

ServerServiceStart::~ServerServiceStart()
{
    if (_thread == nullptr)
        return;
    QObject::disconnect(_thread, nullptr, _receiver, nullptr);
    _thread->wait();
    delete _thread;
    _thread = nullptr;
}

void ServerServiceStart::start()
{
    if (_thread != nullptr)
        return;
    _show(noticeTitle(), QCoreApplication::translate("MainWindow", "Starting the server service..."));
    auto result = std::make_shared<std::atomic<int>>(-1);
    _thread = QThread::create([result] {
        // Only a stopped server is started: an unreadable process list
        // must not start a second one.
        if (CheckServiceStatus(kServiceName) == kServiceStopped)
            *result = StartSevice(kServiceName) != 0 ? 1 : 0;
    });
    QObject::connect(_thread, &QThread::finished, _receiver, [this, result] {
        _thread->deleteLater();
        _thread = nullptr;
        ended(result->load());
    });
    _thread->start();
}

void ServerServiceStart::ended(int result)
{
    // Another notice took the strip meanwhile: it stays.
    if (_strip->title() != noticeTitle())
        return;
    if (result == 0)
        _show(noticeTitle(), QCoreApplication::translate("MainWindow", "The server service did not start"));
    else
        _strip->hide();
}
