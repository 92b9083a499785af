// What the client holds for one login, as plain records: the login's server
// record, the user's devices and channels, the user, rights, servers, view
// groups and e-maps. The loader fills it from the server; the client
// logic's tests fill it directly (CClient::SetContent).
#pragma once

#include <qd/QdRecords.h>

#include <vector>

// One view group, flat: groups name their view group and parent group,
// views their group, items their view and carousel entries their item's
// content GUID. Array pointers inside the records are not read.
struct CClientViewGroup {
    __tagQdViewGroupInfo info{};
    std::vector<QD_GROUP_RECORD> groups;
    std::vector<QD_VIEW_RECORD> views;
    std::vector<QD_VIEW_ITEM_RECORD> items;
    std::vector<__tagQdCarouselItem> carousels;
};

struct CClientContent {
    __tagQdDeviceParam login{};
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    __tagQdUserInfo user{};
    std::vector<__tagQdUserChannelRights> channelRights;
    std::vector<__tagQdServerInfo> servers;
    std::vector<CClientViewGroup> viewGroups;
    std::vector<__tagQdEMapInfo> maps;
    std::vector<__tagQdEMapItemParam> mapItems;
};
