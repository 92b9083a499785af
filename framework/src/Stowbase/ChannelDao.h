// Table object of table channel.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class ChannelDao {
public:
    ChannelDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertChannelImp(const T_Channel* channels, int count);
    int UpdateChannelImp(const T_Channel* channels, int count);
    int UpdateChannelImp(const T_Channel& channel);
    int DeleteChannelImp(const T_Channel* channels, int count);
    // By the device's GUID, or (device GUID empty) by the channel's; both
    // empty is refused with -1 and nothing is sent.
    int DeleteChannelImp(const std::string& deviceGuid, std::string channelGuid);
    T_CHANNEL_LIST* QueryChannelImp(const std::string& deviceGuid, std::string channelGuid);
    // The channels a user has a camera rights row for, each once.
    T_CHANNEL_LIST* QueryChannelImp(std::string userGuid);
    int SetValue(stowaccess::ResultSet* rs, T_Channel* channel);
    bool IsExistChannelImp(const T_Channel& channel);
    void ReleaseChannelList(T_CHANNEL_LIST* list);

private:
    T_CHANNEL_LIST* queryChannels(const std::string& sql);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
