// The record pictures of one connection.
#pragma once

#include "TaskInterface.h"

#include <vector>

namespace netservice_tarvel {

// Owns what the registration needs until the task is destroyed: the copied items, both callbacks
// and the channel of the first item. The getters read the strings without taking the task lock, so
// SetPictureDownload belongs before StartTask, while no other thread has the task yet.
class TaskPictureDownload : public TaskInterface {
public:
    using TaskInterface::TaskInterface;

    int StartTask() override;
    int StopTask() override;
    int SetPictureDownload(const ClientKey& key, const std::string& token, const __tagQdRecordElementParam* items,
                           int count, QdSvrPictureDownloadCallback picture, QdSvrMessageCallback message,
                           void* user) override;
    std::string GetChannelGuid() const override { return m_channel; }
    std::string GetToken() const override { return m_token; }

private:
    void Register() override;
    void Unregister() override;
    const char* PoolRefusal() const override { return "ThreadPool Run TaskPictureDownload Failed!"; }

    std::string m_channel;
    std::vector<__tagQdRecordElementParam> m_items;
    QdSvrPictureDownloadCallback m_picture = nullptr;
    QdSvrMessageCallback m_message = nullptr;
};

} // namespace netservice_tarvel
