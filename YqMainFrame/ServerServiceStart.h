// The first run's start of the server service: the service check and start
// wait for the host for up to 20 s, so they run on a worker thread while
// the notice strip says so, and the strip tells how it ended when it comes
// back on the receiver's thread. Only a stopped service is started. Owned
// by the main window; started and destroyed on the GUI thread.
#pragma once

#include <QString>

#include <functional>

class NotifyWidget;
class QObject;
class QThread;

class ServerServiceStart
{
public:
    // Raises the strip with a title and a text.
    using ShowNotice = std::function<void(const QString& title, const QString& text)>;

    // strip: the notice strip that show raises.
    ServerServiceStart(QObject* receiver, NotifyWidget* strip, ShowNotice show);
    // Waits for a start still running; its end is not shown.
    ~ServerServiceStart();

    // Does nothing while a start runs.
    void start();

private:
    // result: -1 not stopped, so not started; 0 the start failed; 1 started.
    void ended(int result);

    QObject* _receiver;
    NotifyWidget* _strip;
    ShowNotice _show;
    QThread* _thread = nullptr;
};
