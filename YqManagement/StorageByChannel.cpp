#include "StorageByChannel.h"

#include "FieldText.h"

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

StorageByChannel::~StorageByChannel()
{
    if (m_client != nullptr)
        m_client->ReleaseStorageInfoList(m_list);
}

bool StorageByChannel::read(CClient* client)
{
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    m_client = client;
    m_list = client->GetStorageInfo(dev_req_get_all_storage_info, &filter, 0, false);
    for (int i = 0; m_list != nullptr && i < m_list->count; ++i)
        m_byChannel[fieldText(m_list->items[i].Channel_Guid)].push_back(&m_list->items[i]);
    return m_list != nullptr;
}

std::vector<const __tagQdStorageInfo*> StorageByChannel::of(const __tagQdChannelParam& channel) const
{
    return m_byChannel.value(fieldText(channel.guid));
}
