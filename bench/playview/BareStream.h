// The reference: a live stream or a playback opened straight through the
// client SDK into a bare X window (XCreateSimpleWindow), without any
// widget, with the same device records a tile would use. Counts the
// pictures the display bridge draws.
#pragma once

#include <qd/QdRecords.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// Xlib's connection, declared as Xlib declares it, so that Qt's headers
// may follow (Xlib defines macros they use as names).
typedef struct _XDisplay Display;

class BareStream {
public:
    // A mapped window of this size and place on the display's screen.
    BareStream(Display* display, int x, int y, int width, int height);
    ~BareStream();
    BareStream(const BareStream&) = delete;
    BareStream& operator=(const BareStream&) = delete;

    unsigned long window() const { return m_window; }
    // Connects (blocking, as the SDK does), logs in and starts the live
    // stream into the window; false with the step that failed.
    bool play(const __tagQdDeviceParam* devices, int count, const __tagQdChannelParam& channel, std::string* error);
    // The same for the channel's recordings from startTime on, searched by
    // time as a playback tile asks for them.
    bool playBack(const __tagQdDeviceParam* devices, int count, const __tagQdChannelParam& channel,
                  uint32_t startTime, std::string* error);
    void stop();
    long drawn() const { return m_drawn.load(); }
    // When the last play or playBack's steps returned: the connection, the
    // login and the stream's start.
    struct Steps {
        std::chrono::steady_clock::time_point connected;
        std::chrono::steady_clock::time_point loggedIn;
        std::chrono::steady_clock::time_point started;
    };
    const Steps& steps() const { return m_steps; }

private:
    static void countDraw(void*, void* user);
    bool connect(const __tagQdDeviceParam* devices, int count, std::string* error);

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    int m_sdkWindow = -1;
    int m_connection = -1;
    int m_stream = -1;
    bool m_playBack = false;
    std::atomic<long> m_drawn{0};
    Steps m_steps;
};
