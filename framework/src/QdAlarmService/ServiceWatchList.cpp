// The watch list: what the host puts under watch and takes off it. Only the
// maps change here; the main thread connects, subscribes and stops.
#include "ServiceObject.h"

#include "ServiceClock.h"

#include <Logsmith/Logsmith.h>

namespace alarm_service {

// Adds devices and channels independently: a null array is skipped, and a channel may name a
// device that is not watched yet, being subscribed once that device connects. A GUID already
// present keeps its first record, and the call still returns 0.
int CServiceObject::StartAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m)
{
    for (int i = 0; devices != nullptr && i < n; ++i) {
        auto record = std::make_unique<_devic_connect_info>();
        record->device_param = std::make_unique<__tagQdDeviceParam>(devices[i]);
        record->last_connect_time = ServiceSeconds() - 10;
        const std::string guid = DeviceGuidOf(devices[i]);
        ThreadLib::MutexGuard lock(m_mutexDevice);
        if (!m_mapDevice.emplace(guid, std::move(record)).second)
            Jw_Write_Log(600, "StartAlarm", "this device(%s) already be existed!\n", guid.c_str());
    }
    for (int j = 0; channels != nullptr && j < m; ++j) {
        auto record = std::make_unique<_channel_connect_info>();
        record->channel_param = std::make_unique<__tagQdChannelParam>(channels[j]);
        const std::string guid = ChannelGuidOf(channels[j]);
        const std::string deviceGuid = ChannelDeviceGuidOf(channels[j]);
        ThreadLib::MutexGuard lock(m_mutexChannel);
        // Checked before anything is linked. The multimap would accept a second entry for the same
        // channel, and its raw pointer would dangle once the duplicate record is freed at the end
        // of this turn.
        if (m_mapChannel.count(guid) != 0) {
            Jw_Write_Log(600, "StartAlarm", "this channel(%s:%s) already be existed!\n", deviceGuid.c_str(), guid.c_str());
            continue;
        }
        // The raw pointer must be read before the move on the next line, which leaves record
        // empty. m_mapChannel owns the record; this map only finds it by device.
        m_mapDeviceChannel.emplace(deviceGuid, record.get());
        m_mapChannel.emplace(guid, std::move(record));
    }
    return 0;
}

int CServiceObject::StopAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m)
{
    return StopAlarm(devices, n, channels, m, false);
}

int CServiceObject::DelAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m)
{
    return StopAlarm(devices, n, channels, m, true);
}

// Channels first, so that a device named with all its channels leaves in
// the same call. A record already pending under the same GUID stays; the
// second one is freed here, so each pending record is handled once.
int CServiceObject::StopAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m,
                              bool deleteFlag)
{
    for (int j = 0; channels != nullptr && j < m; ++j) {
        const std::string guid = ChannelGuidOf(channels[j]);
        const std::string deviceGuid = ChannelDeviceGuidOf(channels[j]);
        std::unique_ptr<_channel_connect_info> record;
        {
            ThreadLib::MutexGuard lock(m_mutexChannel);
            auto found = m_mapChannel.find(guid);
            if (found == m_mapChannel.end())
                continue;
            // The link is searched under the device GUID the caller gives. If the channel was
            // registered under another device, nothing matches, record stays empty and the channel
            // remains watched.
            auto range = m_mapDeviceChannel.equal_range(deviceGuid);
            for (auto it = range.first; it != range.second; ++it) {
                if (ChannelGuidOf(*it->second->channel_param) == guid) {
                    // Link and owner leave under one lock, so SubscribeChannels never meets a
                    // pointer to a record that has gone. The erased iterator is invalid, hence the
                    // break.
                    m_mapDeviceChannel.erase(it);
                    record = std::move(found->second);
                    m_mapChannel.erase(found);
                    break;
                }
            }
        }
        if (!record)
            continue;
        // Both values make CarryOutStops remove the subscription; 3 also makes it call
        // DelChannelEventInfo for the channel.
        record->status = deleteFlag ? 3 : 2;
        ThreadLib::MutexGuard lock(m_mutexStopChannel);
        m_mapStopChannel.emplace(guid, std::move(record));
    }
    for (int i = 0; devices != nullptr && i < n; ++i) {
        const std::string guid = DeviceGuidOf(devices[i]);
        {
            ThreadLib::MutexGuard lock(m_mutexChannel);
            // A device stays while any channel of it is watched. With channels a and b, a call
            // naming the device and a removes only a; a later call naming the device and b removes
            // both b and the device.
            if (m_mapDeviceChannel.count(guid) != 0)
                continue;
        }
        std::unique_ptr<_devic_connect_info> record;
        {
            ThreadLib::MutexGuard lock(m_mutexDevice);
            auto found = m_mapDevice.find(guid);
            if (found == m_mapDevice.end())
                continue;
            // Ownership passes through the local record, so the two device mutexes are taken one
            // after the other. The handles travel with the record, and the main pass needs them to
            // end the connection.
            record = std::move(found->second);
            m_mapDevice.erase(found);
        }
        ThreadLib::MutexGuard lock(m_mutexStopDevice);
        m_mapStopDevice.emplace(guid, std::move(record));
    }
    return 0;
}

// Returns a copy whose fields all come from one moment. A device waiting in the pending stops
// counts as unwatched and gives the defaults, with both handles at -1.
CServiceObject::DeviceState CServiceObject::GetDeviceState(const std::string& deviceGuid)
{
    DeviceState state;
    ThreadLib::MutexGuard lock(m_mutexDevice);
    auto found = m_mapDevice.find(deviceGuid);
    if (found == m_mapDevice.end())
        return state;
    state.watched = true;
    state.status = found->second->status;
    state.task_status = found->second->task_status;
    state.connect_handle = found->second->connect_handle;
    state.event_handle = found->second->event_handle;
    return state;
}

int CServiceObject::GetChannelStatus(const std::string& channelGuid)
{
    ThreadLib::MutexGuard lock(m_mutexChannel);
    auto found = m_mapChannel.find(channelGuid);
    return found == m_mapChannel.end() ? -1 : found->second->status;
}

// CarryOutStops empties the map before it works through the stops, so 0 means that they were
// taken, not that they are finished.
size_t CServiceObject::PendingDeviceStops()
{
    ThreadLib::MutexGuard lock(m_mutexStopDevice);
    return m_mapStopDevice.size();
}

size_t CServiceObject::PendingChannelStops()
{
    ThreadLib::MutexGuard lock(m_mutexStopChannel);
    return m_mapStopChannel.size();
}

bool CServiceObject::HasOpenAlarm(const std::string& channelGuid)
{
    ThreadLib::MutexGuard lock(m_mutexAlarm);
    return m_mapAlarm.count(channelGuid) != 0;
}

// Events that a running database pass has taken are not counted until they are put back, so this
// can read 0 while stores are still going on.
size_t CServiceObject::QueuedForDatabase()
{
    ThreadLib::MutexGuard lock(m_mutexDataBase);
    return m_queDataBase.size();
}

} // namespace alarm_service
