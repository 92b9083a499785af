// The channel a video tile shows: its channel record and the one or two
// device records the client's data gives for it (the last the device that
// is finally reached), whether the devices are reached directly, and the
// channel's alarm and server-recording marks. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <yq/YqTypes.h>

#include <qd/QdRecords.h>

#include <QByteArray>
#include <QString>

#include <functional>

class CTreeNodeInfo;

class YQPLAYVIEW_EXPORT TileChannel
{
public:
    TileChannel();

    QD_CHANNEL_PARAM& channel() { return _channel; }
    const QD_CHANNEL_PARAM& channel() const { return _channel; }
    QD_DEVICE_PARAM* devices() { return _devices; }
    const QD_DEVICE_PARAM* devices() const { return _devices; }
    int deviceCount() const { return _deviceCount; }
    bool isConnectDirectly() const { return _connectDirectly; }
    bool isAlarm() const { return _alarm; }
    bool isServerRecording() const { return _serverRecording; }

    // The channel's GUID, name and the address of the device reached.
    QByteArray guid() const;
    QString name() const;
    QString address() const;
    // Some device record was found.
    bool isFound() const;
    // The channel is the whole picture of a fisheye camera.
    bool isFisheye() const;
    // The user's right on this channel.
    bool hasRight(YQ::RightOperation op) const;

    // Reads from the settings whether devices are connected directly.
    bool readConnectDirectly();
    // Looks the channel's devices up in the client's data: one record for a
    // live stream connected directly, else the path through the server
    // too, except that a P2P device is reached once (live, or a playback by
    // piece: playBackByFile says so). False, the records cleared, when the
    // client has none.
    bool lookUp(const char* channelGuid, bool connectDirectly, bool realPlay,
                const std::function<bool()>& playBackByFile);
    // The same for a channel node or a view item node; a view item's stream
    // type (when valid) goes to *streamType. False for other nodes, the
    // records left as they are.
    bool lookUp(CTreeNodeInfo* node, bool realPlay, const std::function<bool()>& playBackByFile, int* streamType);

    // The marks read from the client's data for a channel; whether they
    // were read (the user may lack the right).
    bool readAlarm(char* channelGuid);
    bool readRecordStatus(char* channelGuid);
    // An alarm or recording-status event; true when it was for this
    // channel and its mark was taken.
    bool applyEvent(const QD_EVENT_INFO* event);

private:
    QD_DEVICE_PARAM _devices[2];
    int _deviceCount = 2;
    QD_CHANNEL_PARAM _channel;
    bool _connectDirectly = false;
    bool _alarm = false;
    bool _serverRecording = false;
};
