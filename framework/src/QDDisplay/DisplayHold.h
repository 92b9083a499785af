// A display held by one entry of the bridge for as long as the entry runs.
// A close empties the codec context's slot at once, so no new entry reaches
// the display, but an entry already inside (a feed waiting for room while
// the player's worker calls back and closes) keeps it alive: the last one
// out deletes it.
#pragma once

#include <qd/QdContext.h>

class QDDisplay;

class DisplayHold {
public:
    // Holds the display in the codec context's slot; empty when the slot
    // holds none.
    static DisplayHold enter(const __tagQdCodecContext* codec);
    // Empties the slot of its display and holds it for the closer; empty
    // when the slot held none.
    static DisplayHold takeOut(__tagQdCodecContext* codec);

    DisplayHold(DisplayHold&& other) noexcept;
    DisplayHold& operator=(DisplayHold&&) = delete;
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    ~DisplayHold();

    QDDisplay* get() const { return m_display; }

private:
    explicit DisplayHold(QDDisplay* display) : m_display(display) {}

    QDDisplay* m_display;
};
