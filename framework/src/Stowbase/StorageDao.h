// Table object of table storage (recording storage settings per channel).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Stowbase creates one instance and forwards its storage calls to it.
class StorageDao {
public:
    StorageDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertStorageImp(const T_Storage* storages, int count);
    int UpdateStorageImp(const T_Storage* storages, int count);
    int UpdateStorageImp(const T_Storage& storage);
    int DeleteStorageImp(const T_Storage* storages, int count);
    int DeleteStorageImp(std::string channelGuid);
    T_StorageList* QueryStorageImp(std::string channelGuid);
    // Static, so it works on the two pointers alone and needs no StorageDao instance.
    static int SetValue(stowaccess::ResultSet* rs, T_Storage* storage);
    void ReleaseStorage(T_StorageList* list);

private:
    // Not owned here; Stowbase creates it, gives it to each table object and deletes it.
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
