// Table object of table channelproperty (one row of settings per channel).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Works on a connection it does not own or delete; the connection must stay alive as long as this
// object is used.
class ChannelConfigDao {
public:
    ChannelConfigDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertChannelConfigImp(const T_ChannelConfig* configs, int count);
    int UpdateChannelConfigImp(const T_ChannelConfig* configs, int count);
    int UpdateChannelConfigImp(const T_ChannelConfig& config);
    int DeleteChannelConfigImp(const T_ChannelConfig* configs, int count);
    int DeleteChannelConfigImp(const std::string& channelGuid);
    // The caller owns the record and frees it with ReleaseChannelConfig. A channel without a row
    // yields a default record, not null.
    T_ChannelConfig* QueryChannelConfigImp(const std::string& channelGuid);
    static int SetValue(stowaccess::ResultSet* rs, T_ChannelConfig* config);
    void ReleaseChannelConfig(T_ChannelConfig* config);

private:
    // Needs at least one config; head is the statement's opening, such as "replace into".
    std::string rows(const char* head, const T_ChannelConfig* configs, int count) const;

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
