// The live streams the service forwards: one group of viewers per channel
// and stream type, made at its first viewer's join and closed at its last
// one's leave. A viewer joins from the pool and leaves from the server
// thread; neither ever waits on the stream's own thread with a lock held
// that the stream's callbacks take.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace netservice_tarvel {

class LiveGroup;
class NetWorkAccess;

class LiveGroups {
public:
    void SetNetwork(NetWorkAccess* network);

    // The connection's viewer joins the channel's group, whose stream is
    // registered with the server SDK at its first join: the group, or null
    // with the registration's refusal in *result (-2 a disabled channel,
    // another negative value a failed stream).
    std::shared_ptr<LiveGroup> Join(const std::string& channelGuid, int streamType, int connid, int* result);
    // The viewer leaves; the last one's leave ends the stream's registration
    // and returns once no callback of it runs.
    void Leave(const std::shared_ptr<LiveGroup>& group, int connid);

private:
    using Key = std::pair<std::string, int>;
    struct Entry {
        std::shared_ptr<LiveGroup> group;
        int viewers = 0; // joined or joining
    };

    std::mutex m_lock; // guards the members below
    NetWorkAccess* m_network = nullptr;
    std::map<Key, Entry> m_groups;
};

} // namespace netservice_tarvel
