// The live stream of one connection: a viewer in its channel's group.
#pragma once

#include "TaskInterface.h"

#include <memory>

namespace netservice_tarvel {

class LiveGroup;
class LiveGroups;

class TaskRealPlay : public TaskInterface {
public:
    TaskRealPlay(NetWorkAccess* network, LiveGroups* groups) : TaskInterface(network), m_groups(groups) {}

    int StartTask() override;
    int StopTask() override;
    int SetRealPlay(const ClientKey& key, const char* channelGuid, int streamType, const std::string& token);
    // -1 while no stream is registered.
    int Ptz(const __tagQdPtzParam* ptz) override;
    std::string GetChannelGuid() const override { return m_channelguid; }
    std::string GetToken() const override { return m_token; }

private:
    void Register() override;
    void Unregister() override;
    const char* PoolRefusal() const override { return "ThreadPool Run TaskRealPlay Failed!"; }

    LiveGroups* const m_groups;
    std::string m_channelguid;
    int m_streamtype = 0;
    std::shared_ptr<LiveGroup> m_group; // under the task lock
};

} // namespace netservice_tarvel
