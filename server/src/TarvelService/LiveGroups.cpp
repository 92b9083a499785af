#include "LiveGroups.h"

#include "LiveGroup.h"

namespace netservice_tarvel {

void LiveGroups::SetNetwork(NetWorkAccess* network)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_network = network;
}

std::shared_ptr<LiveGroup> LiveGroups::Join(const std::string& channelGuid, int streamType, int connid, int* result)
{
    std::shared_ptr<LiveGroup> group;
    {
        // Counted before the registration is made, so that no other
        // viewer's leave closes the group meanwhile.
        std::lock_guard<std::mutex> lock(m_lock);
        Entry& entry = m_groups[Key(channelGuid, streamType)];
        if (!entry.group)
            entry.group = std::make_shared<LiveGroup>(m_network, channelGuid, streamType);
        ++entry.viewers;
        group = entry.group;
    }
    // Outside the lock: a registration may wait for a device's login.
    *result = group->Open();
    if (*result < 0) {
        Leave(group, connid);
        return nullptr;
    }
    group->Join(connid);
    return group;
}

void LiveGroups::Leave(const std::shared_ptr<LiveGroup>& group, int connid)
{
    if (!group)
        return;
    group->Leave(connid);
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_groups.find(Key(group->ChannelGuid(), group->StreamType()));
        if (found != m_groups.end() && found->second.group == group && --found->second.viewers == 0) {
            m_groups.erase(found);
            last = true;
        }
    }
    // A viewer joining now makes a new group, whose registration joins the
    // server SDK's stream while this one ends.
    if (last)
        group->Close();
}

} // namespace netservice_tarvel
