/*
 * Registers a batch of e-map pictures with the server SDK for one connection. The setter copies
 * the request, a pool thread later runs Register, which stores the SDK's id and answers the
 * client, and StopTask ends the registration. The setter has to come before StartTask, because
 * Register uses its fields without checking that they were filled.
 */
#include "TaskEMapPictureDownload.h"

#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdServerSDK.h>

namespace netservice_tarvel {

int TaskEMapPictureDownload::SetEMapPictureDownload(const ClientKey& key, const std::string& token,
                                                    const __tagQdEMapInfo* items, int count,
                                                    QdSvrEMapPictureDownloadCallback picture,
                                                    QdSvrMessageCallback message, void* user)
{
    if (items == nullptr || count <= 0)
        return -1;
    m_key = key;
    m_token = token;
    m_items.assign(items, items + count);
    m_picture = picture;
    m_message = message;
    m_user = user;
    return 0;
}

int TaskEMapPictureDownload::StartTask()
{
    SetTaskType(task_emap_picture_download);
    return TaskInterface::StartTask();
}

int TaskEMapPictureDownload::StopTask()
{
    return TaskInterface::StopTask();
}

void TaskEMapPictureDownload::Register()
{
    m_id = QdSvrRegisterEMapPictureDownload(m_items.data(), static_cast<int>(m_items.size()), m_picture, m_message,
                                            m_user);
    // Id 0 counts as a success: 0 or above answers 0, a negative id answers 1.
    Respond(tarvelprotocol::GetDownloadEMapPictureRespEncode, m_id >= 0 ? 0 : 1);
}

void TaskEMapPictureDownload::Unregister()
{
    QdSvrUnRegisterEMapPictureDownload(m_id);
}

} // namespace netservice_tarvel
