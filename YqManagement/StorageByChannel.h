// Every channel's storage records from one read of all of them, by channel
// GUID in the order they were read; given back when it goes.
#pragma once

#include "ClientList.h"
#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QHash>
#include <QString>

#include <vector>

class YQMANAGEMENT_EXPORT StorageByChannel {
public:
    StorageByChannel() = default;
    StorageByChannel(const StorageByChannel&) = delete;
    StorageByChannel& operator=(const StorageByChannel&) = delete;

    // False when the records cannot be read; every channel has none then.
    bool read(CClient* client);
    std::vector<const __tagQdStorageInfo*> of(const __tagQdChannelParam& channel) const;

private:
    ClientStorageList m_list;
    QHash<QString, std::vector<const __tagQdStorageInfo*>> m_byChannel;
};
