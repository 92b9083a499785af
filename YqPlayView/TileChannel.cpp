/*
 * Holds what a tile knows of its channel: up to two device records, the channel's own record, and
 * the alarm and server recording flags. A lookUp fills the records through CClient, and the name,
 * address, rights and fisheye answers are then read from them. The flags are set by the two read
 * calls and kept up by applyEvent, which takes events for the looked-up channel only, so a lookUp
 * has to succeed before events count.
 */
#include "TileChannel.h"

#include <ClientParams.h>
#include <QdRightHelper.h>
#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A GUID text of a record, always terminated, for calls that take char*.
struct GuidText {
    // A text beyond 48 characters is cut, and the 49th byte stays zero from the initializer. A
    // null field gives the empty text.
    explicit GuidText(const char* field, size_t width = 48)
    {
        const std::string text = field != nullptr ? qd::readText(field, width) : std::string();
        std::memcpy(value, text.data(), std::min(text.size(), sizeof(value) - 1));
    }
    char value[49] = {};
    bool empty() const { return value[0] == '\0'; }
};

} // namespace

// Zeroed so that guid, name and isFound answer as empty before the first lookUp.
TileChannel::TileChannel()
{
    qd::zeroFill(_devices[0]);
    qd::zeroFill(_devices[1]);
    qd::zeroFill(_channel);
}

QByteArray TileChannel::guid() const
{
    return QByteArray(GuidText(_channel.guid).value);
}

QString TileChannel::name() const
{
    return QString::fromStdString(qd::readText(_channel.name));
}

QString TileChannel::address() const
{
    if (_deviceCount <= 0)
        return QString();
    return QString::fromStdString(qd::readText(_devices[_deviceCount - 1].address));
}

bool TileChannel::isFound() const
{
    return _devices[0].guid[0] != '\0' || _devices[1].guid[0] != '\0';
}

// Only channel number 0 can count as fisheye; the type is taken from the last device record in
// use.
bool TileChannel::isFisheye() const
{
    if (_channel.number != 0 || _deviceCount <= 0)
        return false;
    const int type = _devices[_deviceCount - 1].deviceType;
    return type == QD_DEVICE_TYPE_FISHEYE || type == QD_DEVICE_TYPE_P2P_FISHEYE;
}

bool TileChannel::hasRight(YQ::RightOperation op) const
{
    GuidText guid(_channel.guid);
    return QdRightHelper::haveRight(guid.value, op);
}

bool TileChannel::readConnectDirectly()
{
    _connectDirectly = ClientParams().connectDeviceDirectly();
    return _connectDirectly;
}

bool TileChannel::lookUp(const char* channelGuid, bool connectDirectly, bool realPlay,
                         const std::function<bool()>& playBackByFile)
{
    // Cleared before the guid is copied, so channelGuid must not point into _channel. A look-up
    // that fails leaves the records empty.
    qd::zeroFill(_devices[0]);
    qd::zeroFill(_devices[1]);
    qd::zeroFill(_channel);
    CClient* client = CClient::GetInstence();
    if (channelGuid == nullptr || client == nullptr)
        return false;
    GuidText guid(channelGuid);
    // A live picture over a direct connection asks for one record; playback, or a live picture not
    // connected directly, asks for two.
    const int requested = realPlay && connectDirectly ? 1 : 2;
    QD_DEVICE_PARAM found[2];
    QD_CHANNEL_PARAM channel;
    qd::zeroFill(found[0]);
    qd::zeroFill(found[1]);
    qd::zeroFill(channel);
    int n = client->GetDeviceParam(guid.value, found, requested, &channel);
    // A P2P device that came back behind another record is asked for again alone, for live play or
    // playback by file. playBackByFile is called only when the tests before it leave the question
    // open. The records are zeroed again so that nothing of the first answer remains.
    if (n > 1 && qd::isP2PDeviceType(found[requested - 1].deviceType) && (realPlay || playBackByFile())) {
        qd::zeroFill(found[0]);
        qd::zeroFill(found[1]);
        qd::zeroFill(channel);
        n = client->GetDeviceParam(guid.value, found, 1, &channel);
    }
    if (n <= 0)
        return false;
    // The tile holds two records, the last the device finally reached.
    n = std::min(n, requested);
    // Had the client counted 3 for 2 asked, the cap above keeps both this copy and _deviceCount
    // within the two records.
    for (int i = 0; i < n; ++i)
        _devices[i] = found[i];
    _deviceCount = n;
    _channel = channel;
    return true;
}

// streamType is written only for a view item with a stream in range; a channel node, or an item
// with another value, leaves the caller's choice alone. A node of another kind, or without its
// record, fails before anything is cleared.
bool TileChannel::lookUp(CTreeNodeInfo* node, bool realPlay, const std::function<bool()>& playBackByFile,
                         int* streamType)
{
    if (node == nullptr)
        return false;
    std::string guid;
    if (node->GetTreeNodeType() == TreeNodeType_Channel && node->GetChannelParam() != nullptr) {
        guid = qd::readText(node->GetChannelParam()->guid);
    } else if (node->GetTreeNodeType() == TreeNodeType_ViewItem && node->GetViewItem() != nullptr) {
        const QD_VIEW_ITEM_RECORD* item = node->GetViewItem();
        guid = qd::readText(item->channelGuid);
        if (item->streamType >= QD_STREAM_MAIN && item->streamType <= QD_STREAM_THIRD)
            *streamType = item->streamType;
    } else {
        return false;
    }
    GuidText text(guid.c_str(), guid.size());
    return lookUp(text.value, readConnectDirectly(), realPlay, playBackByFile);
}

// False means the alarm flag was left as it was: a null guid, no client or no right.
bool TileChannel::readAlarm(char* channelGuid)
{
    CClient* client = CClient::GetInstence();
    if (channelGuid == nullptr || client == nullptr)
        return false;
    GuidText guid(channelGuid);
    if (!QdRightHelper::haveRight(guid.value, YQ::SubscriptionAlarm))
        return false;
    QD_ALARM_DATA alarm;
    // If the client fills nothing in, the zeroed record reads as no alarm.
    qd::zeroFill(alarm);
    client->GetChannelLastAlarmData(guid.value, &alarm);
    _alarm = alarm.state == 1;
    return true;
}

// Works as readAlarm does, under the right to start recording; only state 1 counts as recording.
bool TileChannel::readRecordStatus(char* channelGuid)
{
    CClient* client = CClient::GetInstence();
    if (channelGuid == nullptr || client == nullptr)
        return false;
    GuidText guid(channelGuid);
    if (!QdRightHelper::haveRight(guid.value, YQ::StartRecording))
        return false;
    QD_RECORDING_STATUS status;
    qd::zeroFill(status);
    client->GetChannelRecordStatus(guid.value, &status);
    _serverRecording = status.recordingState == 1;
    return true;
}

bool TileChannel::applyEvent(const QD_EVENT_INFO* event)
{
    if (event == nullptr || event->data == nullptr)
        return false;
    const GuidText own(_channel.guid);
    // Without this, an event with an empty guid would match a tile that has no channel.
    if (own.empty())
        return false;
    if (event->type == qd::data_event::RecordingStatus) {
        const auto* status = static_cast<const QD_RECORDING_STATUS*>(event->data);
        // One side is a std::string so that the texts are compared, not the addresses of two
        // arrays.
        if (GuidText(status->channelGuid).value != std::string(own.value))
            return false;
        _serverRecording = status->recordingState == 1;
        return true;
    }
    if (event->type == qd::data_event::Alarm) {
        const auto* alarm = static_cast<const QD_ALARM_DATA*>(event->data);
        if (GuidText(alarm->channelGuid).value != std::string(own.value))
            return false;
        if (!hasRight(YQ::SubscriptionAlarm))
            return false;
        _alarm = alarm->state == 1;
        return true;
    }
    return false;
}
