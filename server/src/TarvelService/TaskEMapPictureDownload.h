// The e-map pictures of one connection.
#pragma once

#include "TaskInterface.h"

#include <vector>

namespace netservice_tarvel {

// Keeps its own copy of the requested items, because registration happens later on the pool, when
// the caller's array may be gone. Both callbacks stay null until SetEMapPictureDownload accepts a
// request; a refused one returns -1 and leaves every field as it was.
class TaskEMapPictureDownload : public TaskInterface {
public:
    using TaskInterface::TaskInterface;

    int StartTask() override;
    int StopTask() override;
    int SetEMapPictureDownload(const ClientKey& key, const std::string& token, const __tagQdEMapInfo* items,
                               int count, QdSvrEMapPictureDownloadCallback picture, QdSvrMessageCallback message,
                               void* user) override;
    std::string GetToken() const override { return m_token; }

private:
    void Register() override;
    void Unregister() override;
    const char* PoolRefusal() const override { return "ThreadPool Run TaskEMapPictureDownload Failed!"; }

    std::vector<__tagQdEMapInfo> m_items;
    QdSvrEMapPictureDownloadCallback m_picture = nullptr;
    QdSvrMessageCallback m_message = nullptr;
};

} // namespace netservice_tarvel
