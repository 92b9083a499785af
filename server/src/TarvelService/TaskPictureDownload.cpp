/*
 * Registers a batch of record pictures with the server SDK for one connection. SetPictureDownload
 * fills the fields, StartTask hands the task to the pool, and Register then runs there, keeps the
 * id and answers 0 for an id of 0 or above, otherwise 1.
 */
#include "TaskPictureDownload.h"

#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

namespace netservice_tarvel {

int TaskPictureDownload::SetPictureDownload(const ClientKey& key, const std::string& token,
                                            const __tagQdRecordElementParam* items, int count,
                                            QdSvrPictureDownloadCallback picture, QdSvrMessageCallback message,
                                            void* user)
{
    // Must stay ahead of the read of items[0] below, which needs at least one item.
    if (items == nullptr || count <= 0)
        return -1;
    m_key = key;
    m_token = token;
    // Only the first item's channel is kept, so GetChannelGuid reports that one even if later
    // items name others.
    m_channel = qd::readText(items[0].ChannelGuid);
    m_items.assign(items, items + count);
    m_picture = picture;
    m_message = message;
    m_user = user;
    return 0;
}

int TaskPictureDownload::StartTask()
{
    SetTaskType(task_picture_download);
    return TaskInterface::StartTask();
}

int TaskPictureDownload::StopTask()
{
    return TaskInterface::StopTask();
}

void TaskPictureDownload::Register()
{
    m_id = QdSvrRegisterPictureDownload(m_items.data(), static_cast<int>(m_items.size()), m_picture, m_message, m_user);
    Respond(tarvelprotocol::GetDownloadPictureRespEncode, m_id >= 0 ? 0 : 1);
}

void TaskPictureDownload::Unregister()
{
    QdSvrUnRegisterPictureDownload(m_id);
}

} // namespace netservice_tarvel
