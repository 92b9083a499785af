/*
 * Plays one stream through the client SDK into a plain X window and counts the pictures drawn. The
 * constructor makes the window and gives it to the SDK; play() or playBack() then connects, logs
 * in, opens the stream and starts it, stamping the time after the connect, login and start calls.
 * A step that fails leaves the handles gained so far, which stop() or the destructor gives back.
 */
#include "BareStream.h"

#include <qd/QdClientSDK.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

BareStream::BareStream(Display* display, int x, int y, int width, int height) : m_display(display)
{
    const int screen = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                   BlackPixel(display, screen));
    XMapWindow(display, m_window);
    XSync(display, False);
    // Mapped before anything is timed; bounded, Xvfb maps at once.
    for (int i = 0; i < 200; ++i) {
        // At most 200 waits of 5 ms, about a second; after that the constructor goes on even if
        // the window is not viewable.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, m_window, &attributes) != 0 && attributes.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    __tagQdWindowDesc desc;
    qd::zeroFill(desc);
    desc.nativeWindow = reinterpret_cast<void*>(m_window);
    m_sdkWindow = QdSdkCreateWindow(&desc);
}

BareStream::~BareStream()
{
    // The stream ends first, while its window still exists, then the SDK's handle goes, and last
    // the X window it was made from.
    stop();
    if (m_sdkWindow >= 0)
        QdSdkReleaseWindow(m_sdkWindow);
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
}

bool BareStream::connect(const __tagQdDeviceParam* devices, int count, std::string* error)
{
    __tagQdDeviceParam records[2];
    for (int i = 0; i < count && i < 2; ++i)
        records[i] = devices[i];
    m_connection = QdSdkConnectDevice(records, count);
    // Stamped before the check, so a failed attempt has its time too.
    m_steps.connected = std::chrono::steady_clock::now();
    if (m_connection < 0) {
        *error = "connect";
        return false;
    }
    const int login = QdSdkLoginDevice(m_connection);
    m_steps.loggedIn = std::chrono::steady_clock::now();
    if (login < 0) {
        *error = "login";
        return false;
    }
    return true;
}

// Needs a stop() before a second call, as the new handles overwrite the old ones.
bool BareStream::play(const __tagQdDeviceParam* devices, int count, const __tagQdChannelParam& channel,
                      std::string* error)
{
    if (!connect(devices, count, error))
        return false;
    __tagQdChannelParam wanted = channel;
    m_stream = QdSdkRealplay(m_connection, &wanted);
    if (m_stream < 0) {
        *error = "real play";
        return false;
    }
    // Tells stop() which of the SDK's two stop calls fits this stream.
    m_playBack = false;
    QdSdkSetPlayWindow(m_stream, m_sdkWindow);
    // Set before the start, so that the first picture is counted.
    QdSdkSetVideoDrawCallback(m_stream, &BareStream::countDraw, this);
    const int started = QdSdkStartRealplay(m_stream);
    m_steps.started = std::chrono::steady_clock::now();
    if (started < 0) {
        *error = "start";
        return false;
    }
    return true;
}

bool BareStream::playBack(const __tagQdDeviceParam* devices, int count, const __tagQdChannelParam& channel,
                          uint32_t startTime, std::string* error)
{
    if (!connect(devices, count, error))
        return false;
    __tagQdChannelParam wanted = channel;
    __tagQdPlayBackParam playBack;
    qd::zeroFill(playBack);
    // The id follows from the start time: 500 gives "bare-playback-500", and equal starts share
    // one.
    qd::writeText(playBack.playGuid, "bare-playback-" + std::to_string(startTime));
    playBack.playMode = QD_SEARCH_MODE_BY_TIME;
    playBack.startTime = startTime;
    // As far on as a tile asks for.
    playBack.stopTime = startTime + 86400000u;
    m_stream = QdSdkPlayback(m_connection, &wanted, &playBack);
    if (m_stream < 0) {
        *error = "playback";
        return false;
    }
    m_playBack = true;
    QdSdkSetPlayWindow(m_stream, m_sdkWindow);
    QdSdkSetVideoDrawCallback(m_stream, &BareStream::countDraw, this);
    const int started = QdSdkStartPlayback(m_stream);
    m_steps.started = std::chrono::steady_clock::now();
    if (started < 0) {
        *error = "start playback";
        return false;
    }
    return true;
}

// Ends the stream before its connection. Both handles return to -1, so a repeated call does
// nothing.
void BareStream::stop()
{
    if (m_stream >= 0 && m_playBack)
        QdSdkStopPlayback(m_stream);
    else if (m_stream >= 0)
        QdSdkStopRealplay(m_stream);
    m_stream = -1;
    if (m_connection >= 0) {
        QdSdkLogoutDevice(m_connection);
        QdSdkDisConnectDevice(m_connection);
    }
    m_connection = -1;
}

// The user pointer is the object itself, which must therefore stay in place while its stream
// plays.
void BareStream::countDraw(void*, void* user)
{
    ++static_cast<BareStream*>(user)->m_drawn;
}
