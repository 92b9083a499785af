#include "DisplayHold.h"

#include "ObjectSlot.h"
#include "QDDisplay.h"

DisplayHold DisplayHold::enter(const __tagQdCodecContext* codec)
{
    return DisplayHold(ObjectSlot::holdDisplay(codec));
}

DisplayHold DisplayHold::takeOut(__tagQdCodecContext* codec)
{
    return DisplayHold(ObjectSlot::takeOutDisplay(codec));
}

DisplayHold::DisplayHold(DisplayHold&& other) noexcept : m_display(other.m_display)
{
    other.m_display = nullptr;
}

DisplayHold::~DisplayHold()
{
    if (m_display == nullptr || !ObjectSlot::releaseDisplay(m_display))
        return;
    // Closed while held: the closer has closed the player; one reopened by a
    // codec change in a feed that was inside meanwhile goes here too.
    m_display->CloseCodec();
    delete m_display;
}
