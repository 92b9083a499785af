/*
 * Copies event records and device network parameters to the heap and emits the copies as signals,
 * so that a slot queued in another thread does not depend on the sender's memory. Ownership passes
 * with the signal: the receiver gives a copy back exactly once, to the release function that
 * matches it.
 */
#include "QdEventHelper.h"

#include <qd/QdEvents.h>

#include <cstring>

namespace {

// Bytes of the payload copied for an event type; 0 for types without one.
size_t payloadSize(int type)
{
    switch (type) {
    case qd::data_event::Alarm:
        return sizeof(__tagQdAlarmData);
    case qd::data_event::RecordingStatus:
        return sizeof(__tagQdRecordingStatus);
    case qd::data_event::OnlineStatus:
        return sizeof(__tagQdOnlineStatus);
    default:
        return 0;
    }
}

} // namespace

QdEventHelper::QdEventHelper(QObject* parent) : QObject(parent)
{
    // A queued connection can carry an argument only if its type is registered.
    qRegisterMetaType<QD_EVENT_INFO*>("QD_EVENT_INFO*");
    qRegisterMetaType<QD_DEVICE_NET_PARAM*>("QD_DEVICE_NET_PARAM*");
}

QdEventHelper::~QdEventHelper() = default;

void QdEventHelper::sendEventInfoToMainThread(QD_EVENT_INFO* info, int eventNum, int channelIndex)
{
    if (info == nullptr)
        return;
    auto* copy = new QD_EVENT_INFO;
    // Leaves data null for a type without a payload, which releaseEventInfo() can delete as it is.
    qd::zeroFill(*copy);
    copy->type = info->type;
    const size_t size = payloadSize(info->type);
    if (info->data != nullptr && size > 0) {
        auto* payload = new uint8_t[size];
        std::memcpy(payload, info->data, size);
        copy->data = payload;
    }
    emit eventReceived(copy, eventNum, channelIndex);
}

void QdEventHelper::releaseEventInfo(QD_EVENT_INFO* copy)
{
    if (copy == nullptr)
        return;
    delete[] static_cast<uint8_t*>(copy->data);
    delete copy;
}

void QdEventHelper::sendDeviceNetParam(int reqType, int handle, QD_DEVICE_NET_PARAM* param)
{
    // A null param is still announced, with a null copy.
    QD_DEVICE_NET_PARAM* copy = param != nullptr ? new QD_DEVICE_NET_PARAM(*param) : nullptr;
    emit deviceNetParamReceived(reqType, handle, copy);
}

void QdEventHelper::releaseDeviceNetParam(QD_DEVICE_NET_PARAM* copy)
{
    delete copy;
}
