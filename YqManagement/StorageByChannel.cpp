#include "StorageByChannel.h"

#include "FieldText.h"

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

bool StorageByChannel::read(CClient* client)
{
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    // The entries point into the list they came from, which the new read replaces.
    m_byChannel.clear();
    m_list = ClientStorageList(client, client->GetStorageInfo(dev_req_get_all_storage_info, &filter, 0, false));
    for (int i = 0; m_list && i < m_list->count; ++i)
        m_byChannel[fieldText(m_list->items[i].Channel_Guid)].push_back(&m_list->items[i]);
    return static_cast<bool>(m_list);
}

std::vector<const __tagQdStorageInfo*> StorageByChannel::of(const __tagQdChannelParam& channel) const
{
    return m_byChannel.value(fieldText(channel.guid));
}
