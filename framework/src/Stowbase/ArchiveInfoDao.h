// Table object of table archiveInfo.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Holds a raw pointer to a connection it does not delete, so the connection must outlive this
// object.
class ArchiveInfoDao {
public:
    ArchiveInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertArchiveInfoImp(const T_ArchiveInfo& info);
    int UpdateArchiveInfoImp(const T_ArchiveInfo& info);
    int DeleteArchiveInfoImp(std::string guid);
    // The caller owns the list and gives it back through ReleaseArchiveInfoList, which also
    // accepts null.
    T_ArchiveInfoList* QueryArchiveInfoImp(std::string guid);
    static int SetValue(stowaccess::ResultSet* rs, T_ArchiveInfo* info);
    void ReleaseArchiveInfoList(T_ArchiveInfoList* list);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
