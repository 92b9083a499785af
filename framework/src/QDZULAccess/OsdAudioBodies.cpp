/*
 * Converts the OSD and audio settings through tables that give record offset, body offset and
 * length. The same table drives PutFields on the way out and TakeFields on the way in, so one edit
 * changes both directions. Each build clears the body first, then sets the channel byte, which no
 * table entry covers.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

// The record's leading byte neither travels nor is filled; body byte 6 stays zero.
constexpr FieldPlace kOsdPlaces[] = {
    {offsetof(QD_DISPLAY_PROPERTY, settings), 1, 5},
    {offsetof(QD_DISPLAY_PROPERTY, settings) + 5, 7, 5},
    {offsetof(QD_DISPLAY_PROPERTY, block), 12, 200},
    {offsetof(QD_DISPLAY_PROPERTY, last), 212, 1},
};
// The first four record bytes travel as body bytes 1 to 4, behind the channel.
constexpr FieldPlace kAudioPlaces[] = {{0, 1, 4}};

}  // namespace

void BuildOsd(int channel, const QD_DISPLAY_PROPERTY& property, char body[kOsdBodySize])
{
    std::memset(body, 0, kOsdBodySize);
    body[0] = ChannelByte(channel);
    PutFields(body, &property, kOsdPlaces);
}

int ReadOsd(const CReplyBody& reply, QD_DISPLAY_PROPERTY& property)
{
    // The last OSD field is body byte 212, so the fields need 213 bytes counted from the start of
    // the body.
    return reply.ReadOne("GetOSD", FieldsEnd(kOsdPlaces), property,
                         [](const char* body, QD_DISPLAY_PROPERTY& p) { TakeFields(&p, body, kOsdPlaces); });
}

void BuildAudio(int channel, const QD_AUDIO_PROPERTY& property, char body[kAudioBodySize])
{
    std::memset(body, 0, kAudioBodySize);
    body[0] = ChannelByte(channel);
    PutFields(body, &property, kAudioPlaces);
}

int ReadAudio(const CReplyBody& reply, QD_AUDIO_PROPERTY& property)
{
    return reply.ReadOne("GetAudio", FieldsEnd(kAudioPlaces), property,
                         [](const char* body, QD_AUDIO_PROPERTY& p) { TakeFields(&p, body, kAudioPlaces); });
}

}  // namespace netaccess_zul
