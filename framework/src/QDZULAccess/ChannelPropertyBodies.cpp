/*
 * Writes and reads one channel property element through a single table of places, so both
 * directions share the same offsets; ReadList is told that an element must reach 90 bytes.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

// Element bytes 6, 7 and 90-107 stay zero.
constexpr FieldPlace kChannelPropertyPlaces[] = {
    {offsetof(QD_CHANNEL_PROPERTY_, channel), 0, 6},
    {offsetof(QD_CHANNEL_PROPERTY_, block), 8, 80},
    {offsetof(QD_CHANNEL_PROPERTY_, value), 88, 2},
};

void readChannelProperty(const char* element, QD_CHANNEL_PROPERTY_& property)
{
    TakeFields(&property, element, kChannelPropertyPlaces);
}

}  // namespace

void BuildChannelProperty(const QD_CHANNEL_PROPERTY_& property, char* element)
{
    // PutFields touches just the placed bytes, so without this the gaps would carry old buffer
    // contents.
    std::memset(element, 0, kChannelPropertySize);
    PutFields(element, &property, kChannelPropertyPlaces);
}

int ReadChannelProperties(const CReplyBody& reply, QD_CHANNEL_PROPERTY_* array, int max, int* count)
{
    return reply.ReadList("GetChannelProperty", FieldsEnd(kChannelPropertyPlaces), array, max, count,
                          readChannelProperty);
}

}  // namespace netaccess_zul
