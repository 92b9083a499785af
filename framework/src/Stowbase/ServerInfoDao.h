// Table object of table serverinfo.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class ServerInfoDao {
public:
    ServerInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertServerImp(const T_ServerInfo& server);
    int UpdateServerImp(const T_ServerInfo& server);
    int DeleteServerImp(std::string guid);
    T_ServerInfoList* QueryServerImp(std::string guid);
    // A column without a value leaves EnabledPublic 0, PublicPort 0 and MaxClient 500.
    static int SetValue(stowaccess::ResultSet* rs, T_ServerInfo* server);
    void ReleaseServerList(T_ServerInfoList* list);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
