// The live stream of one connection.
#pragma once

#include "TaskInterface.h"

namespace netservice_tarvel {

class TaskRealPlay : public TaskInterface {
public:
    using TaskInterface::TaskInterface;

    int StartTask() override;
    int StopTask() override;
    int SetRealPlay(const ClientKey& key, const char* channelGuid, int streamType, const std::string& token,
                    QdSvrFrameCallback frame, QdSvrMessageCallback message, QdSvrConnectionStatusCallback status,
                    void* user) override;
    // -1 while no stream is registered.
    int Ptz(const __tagQdPtzParam* ptz) override;
    std::string GetChannelGuid() const override { return m_channelguid; }
    std::string GetToken() const override { return m_token; }

private:
    void Register() override;
    void Unregister() override;
    const char* PoolRefusal() const override { return "ThreadPool Run TaskRealPlay Failed!"; }

    std::string m_channelguid;
    int m_streamtype = 0;
    QdSvrFrameCallback m_frame = nullptr;
    QdSvrMessageCallback m_message = nullptr;
    QdSvrConnectionStatusCallback m_status = nullptr;
};

} // namespace netservice_tarvel
