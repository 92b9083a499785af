/*
 * Converts image settings, channel and encoding scopes, and per-stream encoding settings to and
 * from wire bytes. Image settings go through a place table, whereas encoding elements are coded by
 * hand because their layout depends on the stream number. BuildEncoding and readEncoding mirror
 * each other byte for byte, so a change to one needs the same change in the other.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

namespace netaccess_zul {

namespace {

// The first run ends at byte 19 and the second starts at 21, so byte 20 is sent as zero and not
// read back. Bytes 0 and 1 are left to BuildImage.
constexpr FieldPlace kImagePlaces[] = {
    {offsetof(QD_IMAGE_PROPERTY, values1), 2, 18},
    {offsetof(QD_IMAGE_PROPERTY, values2), 21, 6},
};
// Byte 30 is the last one readEncoding touches, hence a length of 31.
constexpr int kEncodingRead = 31;

// Stream numbers below 10 use the full first layout.
bool firstLayout(uint8_t streamNumber)
{
    return streamNumber < 10;
}

void readEncoding(const char* element, QD_ENCODING_PROPERTY& p)
{
    // Must be read first, since it decides whether bytes 6 to 13 are taken at all. For stream 10
    // or above this function leaves setting6 to setting13 unwritten.
    p.streamNumber = ReadAt<uint8_t>(element, 1);
    p.setting30 = ReadAt<uint8_t>(element, 30);
    p.setting2 = ReadAt<uint8_t>(element, 2);
    p.setting3 = ReadAt<uint8_t>(element, 3);
    // One 16-bit setting or two byte settings: the same two bytes either way.
    std::memcpy(&p.setting4, element + 4, sizeof(p.setting4));
    if (!firstLayout(p.streamNumber))
        return;
    p.setting6 = ReadAt<uint16_t>(element, 6);
    p.setting8 = ReadAt<uint16_t>(element, 8);
    p.setting10 = ReadAt<uint16_t>(element, 10);
    p.setting12 = ReadAt<uint8_t>(element, 12);
    p.setting13 = ReadAt<uint8_t>(element, 13);
}

}  // namespace

void BuildImage(int channel, const QD_IMAGE_PROPERTY* property, char body[kImageSize])
{
    std::memset(body, 0, kImageSize);
    body[0] = ChannelByte(channel);
    // The last decimal digit of the channel: channel 12 gives 2 here.
    body[1] = static_cast<char>(channel % 10);
    // A null property is allowed and yields a body with just the two channel bytes filled in.
    if (property != nullptr)
        PutFields(body, property, kImagePlaces);
}

int ReadImage(const CReplyBody& reply, QD_IMAGE_PROPERTY& property)
{
    return reply.ReadOne("GetVideoParam", FieldsEnd(kImagePlaces), property,
                         [](const char* body, QD_IMAGE_PROPERTY& p) { TakeFields(&p, body, kImagePlaces); });
}

int ReadChannelScope(const CReplyBody& reply, QD_CHANNEL_SCOPE& scope)
{
    return reply.ReadOne("GetChannelScope", kChannelScopeRead, scope, [](const char* body, QD_CHANNEL_SCOPE& s) {
        std::memcpy(s.block, body, sizeof(s.block));
        s.value = ReadAt<uint32_t>(body, 64);
    });
}

int ReadEncodingScope(const CReplyBody& reply, QD_ENCODING_SCOPE& scope)
{
    return reply.ReadOne("GetEncodingScope", kEncodingScopeSize, scope, [](const char* body, QD_ENCODING_SCOPE& s) {
        s.value = ReadAt<uint8_t>(body, 1);
        // The record's own block size sets how much is copied, so enlarging it would read further
        // into the body.
        std::memcpy(s.block, body + 3, sizeof(s.block));
    });
}

void BuildEncoding(int channel, const QD_ENCODING_PROPERTY& p, char* element)
{
    std::memset(element, 0, kEncodingElementSize);
    element[0] = ChannelByte(channel);
    element[1] = static_cast<char>(p.streamNumber);
    element[30] = static_cast<char>(p.setting30);
    element[2] = static_cast<char>(p.setting2);
    element[3] = static_cast<char>(p.setting3);
    std::memcpy(element + 4, &p.setting4, sizeof(p.setting4));
    // For stream 10 and above, bytes 6 to 13 stay zero from the memset, whatever the record holds.
    if (!firstLayout(p.streamNumber))
        return;
    WriteAt<uint16_t>(element, 6, p.setting6);
    WriteAt<uint16_t>(element, 8, p.setting8);
    WriteAt<uint16_t>(element, 10, p.setting10);
    element[12] = static_cast<char>(p.setting12);
    element[13] = static_cast<char>(p.setting13);
}

int ReadEncodings(const CReplyBody& reply, QD_ENCODING_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetClientParam", kEncodingRead, array, max, count, readEncoding);
}

}  // namespace netaccess_zul
