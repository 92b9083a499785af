// View groups and e-maps in the configuration database, and the view-group
// record tree as flat records and back.
#pragma once

#include <sharedata/CClientContent.h>

#include <memory>
#include <string>

namespace sharedata {

class LayoutStore {
public:
    // The records of a view group tree (the arrays below groups, views and
    // items), flat.
    static CClientViewGroup flatten(const __tagQdViewGroup& tree);
    // The view group's rows are replaced by these.
    static int writeViewGroup(const CClientViewGroup& viewGroup);
    static int deleteViewGroup(const std::string& guid);
    // The key's view group by its GUID; without one, the private view groups
    // of the key's owner (a deleted user's). -1 for an empty key.
    static int deleteViewGroupByKey(const __tagQdViewGroupInfo& key);
    // Maps and items by edit state: 0 new, 1 changed, 2 deleted. A new
    // record whose key is stored already is written as a change, so a save
    // sent twice never doubles a row.
    static int writeEMaps(const __tagQdEMapInfo* maps, int mapCount, const __tagQdEMapItemParam* items, int itemCount);
    // The stored view groups of a user (shared ones too), headers only.
    static bool viewGroups(const std::string& userGuid, std::vector<__tagQdViewGroupInfo>& out);
    // One stored view group with its groups, views, cells and carousels,
    // flat; false when it is not stored.
    static bool readViewGroup(const std::string& guid, CClientViewGroup& out);
    // The stored maps of a user and their items.
    static bool eMaps(const std::string& userGuid, std::vector<__tagQdEMapInfo>& maps,
                      std::vector<__tagQdEMapItemParam>& items);
};

} // namespace sharedata
