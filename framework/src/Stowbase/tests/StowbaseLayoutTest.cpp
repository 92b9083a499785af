// View layouts, carousels, electronic maps and the node tree through the
// service object against the private test server.
#include "DistinctRecords.h"
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

// The stored fields of each record, found by the round-trip helpers.
namespace stowbase {

// Each overload returns a tuple of references made by std::tie, so a caller can fill a record
// through it as well as read it. The record must therefore be a non-const lvalue that outlives the
// tuple. A stored field missing from the list escapes the round trip, so a new column has to be
// added here as well.
auto fields(T_ViewGroupInfo& r)
{
    return std::tie(r.Guid, r.UserGuid, r.ReadOnly, r.Name, r.ViewGroupType, r.LastModifiedTime, r.LastModifiedUser);
}
auto fields(T_GroupInfo& r) { return std::tie(r.GroupGuid, r.ViewGroupInfoGuid, r.DisplayName, r.ParentGroupGuid); }
auto fields(T_ViewInfo& r)
{
    return std::tie(r.ViewGuid, r.GroupGuid, r.DisplayName, r.ViewLayoutType, r.ViewScaleType, r.ShowTime,
                    r.EnableCarousel);
}
auto fields(T_ViewItem& r) { return std::tie(r.Guid, r.ViewInfoGuid, r.DisplayName, r.ItemNumber, r.ViewItemType); }
auto fields(T_ViewItemInfo& r)
{
    return std::tie(r.Guid, r.ViewItemGuid, r.CameraGuid, r.Url, r.DisplayName, r.VideoStreamType);
}
auto fields(T_CarouselInfo& r)
{
    return std::tie(r.Guid, r.ItemInfoGuid, r.ChannelGuid, r.ShowTime, r.nIndex, r.DisplayName, r.VideoStreamType);
}
// LastTime is the server's to set, EditState and Reserved are no columns.
auto fields(T_EMapInfo& r)
{
    return std::tie(r.MapGuid, r.UserGuid, r.ParentMapGuid, r.MapType, r.MapName, r.Gis_CenterCityName, r.Gis_Pos_X,
                    r.Gis_Pos_Y, r.Gis_Zoom, r.Customize_Image_Path, r.Customize_Image_Size, r.Customize_Image_Type);
}
// EditState is left out here too. It tells the batch calls what to do with a record, and the
// update step of the round trip sets it to 1 on a copy.
auto fields(T_EMapItemInfo& r)
{
    return std::tie(r.Guid, r.MapInfoGuid, r.MapItemGuid, r.MapItemType, r.DisplayName, r.Discription, r.MapItemPos_X,
                    r.MapItemPos_Y);
}
auto fields(T_NodeParam& r) { return std::tie(r.NodeGuid, r.ParentNodeGuid, r.ServerGuid, r.NodeName, r.NodeType); }
auto fields(T_NodeElementParam& r)
{
    return std::tie(r.Guid, r.UserGuid, r.NodeGuid, r.DeviceGuid, r.ChannelGuid, r.DisplayName, r.StreamType,
                    r.VenderType, r.DeviceType);
}

}  // namespace stowbase

using namespace stowbase;

namespace {

// The records of a list, the list handed back.
template <class List, class Release>
auto take(List* list, Release release)
{
    // Dereferencing the items pointer gives a reference type, which a vector cannot hold, hence
    // the remove_reference. The expression is only inspected for its type, so a null list does no
    // harm here.
    std::vector<std::remove_reference_t<decltype(*list->items)>> out;
    // A null list and an empty one both come out as an empty vector. Tests that care about the
    // difference have to look at the raw pointer, as the shape lambda further down does.
    if (list != nullptr)
        out.assign(list->items, list->items + list->count);
    // Release comes after the copy because the items belong to the list. It also runs for a null
    // list, so the service's release methods have to accept null.
    release(list);
    return out;
}

class StowbaseLayout : public ServiceFixture {
protected:
    std::vector<T_ViewItem> cells(const std::string& view)
    {
        return take(m_service->QueryViewItem(view), [this](T_ViewItemList* l) { m_service->ReleaseViewItemList(l); });
    }
    // The false is the query's third argument. MapBatchTakesEachRecordOnceByItsState compares the
    // result size with that of a query passing true.
    std::vector<T_EMapInfo> maps(const T_EMapInfo* keys, int count)
    {
        return take(m_service->QueryEMapInfo(keys, count, false),
                    [this](T_EMapInfoList* l) { m_service->ReleaseEMapInfoList(l); });
    }
    // The keys are map records, not item records: items are found through the MapGuid of the map
    // they lie on.
    std::vector<T_EMapItemInfo> items(const T_EMapInfo* keys, int count)
    {
        return take(m_service->QueryEMapItemInfo(keys, count),
                    [this](T_EMapItemInfoList* l) { m_service->ReleaseEMapItemInfoList(l); });
    }
    // The count comes back as text, so it is compared with strings such as "3". The table name is
    // pasted into the statement, so pass only a literal table name.
    std::string count(const std::string& table) { return scalar("select count(*) as v from " + table); }
};

// Two records inserted in one call read back whole by their key; the second
// then updated with every other field changed reads back changed, and the
// first stays as it was.
template <class Record, class Insert, class Query, class Update, class KeepKeys>
void roundTrip(const char* table, int seed, Insert insert, Query query, Update update, KeepKeys keepKeys)
{
    // One template serves ten tables, so the trace puts the table's name into a failure message. A
    // failing ASSERT leaves only this function, and the test goes on with the next table.
    SCOPED_TRACE(table);
    // Seeds step by 20 within a table and by 100 between tables. For viewgroupinfo the three
    // records use 100, 120 and 140, so no seed is used twice.
    Record in[2] = {distinct<Record>(seed), distinct<Record>(seed + 20)};
    ASSERT_EQ(0, insert(in, 2));
    for (Record& r : in) {
        // Several of the queries select by the parent's key, not the record's own. Exactly one row
        // is right only because the two records have different parents.
        auto out = query(r);
        ASSERT_EQ(1u, out.size());
        EXPECT_TRUE(same(r, out[0]));
    }
    Record changed = distinct<Record>(seed + 40);
    // The update finds its row by key, so the changed record must take over the key of the second
    // one. Without this it would name a row that was not inserted.
    keepKeys(changed, in[1]);
    ASSERT_EQ(0, update(changed));
    // Where the query goes by parent key, this looks under the new parent, so it also shows that
    // the row has moved there.
    auto out = query(changed);
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(same(changed, out[0]));
    out = query(in[0]);
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(same(in[0], out[0])) << "the other row is left alone";
}

TEST_F(StowbaseLayout, EveryTableRoundTripsEveryField)
{
    Stowbase& s = *m_service;
    roundTrip<T_ViewGroupInfo>(
        "viewgroupinfo", 100, [&](auto* r, int n) { return s.InsertViewGroupInfo(r, n); },
        [&](const T_ViewGroupInfo& r) {
            // The empty user key adds no condition, so the group's own Guid selects the row.
            return take(s.QueryViewGroupInfo(r.Guid, "", false), [&](auto* l) { s.ReleaseViewGroupInfoList(l); });
        },
        [&](const T_ViewGroupInfo& r) { return s.UpdateViewGroupInfo(r); },
        [](T_ViewGroupInfo& c, const T_ViewGroupInfo& k) { c.Guid = k.Guid; });
    roundTrip<T_GroupInfo>(
        "groupinfo", 200, [&](auto* r, int n) { return s.InsertGroupInfo(r, n); },
        [&](const T_GroupInfo& r) {
            return take(s.QueryGroupInfo(r.ViewGroupInfoGuid), [&](auto* l) { s.ReleaseGroupInfoList(l); });
        },
        [&](const T_GroupInfo& r) { return s.UpdateGroupInfo(r); },
        [](T_GroupInfo& c, const T_GroupInfo& k) { c.GroupGuid = k.GroupGuid; });
    roundTrip<T_ViewInfo>(
        "viewinfo", 300, [&](auto* r, int n) { return s.InsertViewInfo(r, n); },
        [&](const T_ViewInfo& r) {
            return take(s.QueryViewInfo(r.GroupGuid), [&](auto* l) { s.ReleaseViewInfoList(l); });
        },
        [&](const T_ViewInfo& r) { return s.UpdateViewInfo(r); },
        [](T_ViewInfo& c, const T_ViewInfo& k) { c.ViewGuid = k.ViewGuid; });
    roundTrip<T_ViewItem>(
        "viewitem", 400, [&](auto* r, int n) { return s.InsertViewItem(r, n); },
        [&](const T_ViewItem& r) { return cells(r.ViewInfoGuid); },
        [&](const T_ViewItem& r) { return s.UpdateViewItem(r); },
        [](T_ViewItem& c, const T_ViewItem& k) { c.Guid = k.Guid; });
    roundTrip<T_ViewItemInfo>(
        "viewiteminfo", 500, [&](auto* r, int n) { return s.InsertViewItemInfo(r, n); },
        [&](const T_ViewItemInfo& r) {
            // This query hands back a single record or null instead of a list, so take does not
            // fit. The record is wrapped in a vector of one or none to give roundTrip the shape it
            // expects.
            std::vector<T_ViewItemInfo> out;
            T_ViewItemInfo* one = s.QueryViewItemInfo(r.ViewItemGuid);
            if (one != nullptr)
                out.push_back(*one);
            // The record was copied above, so it can go now. Null is passed on as well when no row
            // was found.
            s.ReleaseViewItemInfo(one);
            return out;
        },
        [&](const T_ViewItemInfo& r) { return s.UpdateViewItemInfo(r); },
        [](T_ViewItemInfo& c, const T_ViewItemInfo& k) {
            c.Guid = k.Guid;
            // The cell key is kept along with the record's own key, so this round trip does not
            // cover moving a content to another cell.
            c.ViewItemGuid = k.ViewItemGuid;
        });
    roundTrip<T_CarouselInfo>(
        "carousel", 600, [&](auto* r, int n) { return s.InsertCarousel(r, n); },
        [&](const T_CarouselInfo& r) {
            return take(s.QueryCarousel(r.ItemInfoGuid), [&](auto* l) { s.ReleaseCarouselList(l); });
        },
        [&](const T_CarouselInfo& r) { return s.UpdateCarousel(r); },
        [](T_CarouselInfo& c, const T_CarouselInfo& k) { c.Guid = k.Guid; });
    roundTrip<T_EMapInfo>(
        "mapinfo", 700, [&](T_EMapInfo* r, int n) { return s.InsertEMapInfo(r, n); },
        [&](T_EMapInfo r) {
            // A user key would win over the map key, and the query would then select by user. The
            // record is taken by value, so the one being compared keeps its UserGuid.
            r.UserGuid.clear();
            return maps(&r, 1);
        },
        [&](T_EMapInfo r) {
            // UpdateEMapInfo takes only records in state 1 and skips the rest while still
            // answering 0, so without this line the row would stay unchanged.
            r.EditState = 1;
            return s.UpdateEMapInfo(&r, 1);
        },
        [](T_EMapInfo& c, const T_EMapInfo& k) { c.MapGuid = k.MapGuid; });
    roundTrip<T_EMapItemInfo>(
        "mapitemparam", 800, [&](T_EMapItemInfo* r, int n) { return s.InsertEMapItemInfo(r, n); },
        [&](const T_EMapItemInfo& r) {
            // The items query wants a map as its key, so the item's MapInfoGuid is put into an
            // otherwise empty map record.
            T_EMapInfo map;
            map.MapGuid = r.MapInfoGuid;
            return items(&map, 1);
        },
        [&](T_EMapItemInfo r) {
            r.EditState = 1;
            return s.UpdateEMapItemInfo(&r, 1);
        },
        [](T_EMapItemInfo& c, const T_EMapItemInfo& k) { c.Guid = k.Guid; });
    roundTrip<T_NodeParam>(
        "nodeinfo", 900, [&](auto* r, int n) { return s.InsertNodeInfo(r, n); },
        [&](const T_NodeParam& r) { return take(s.QueryNodeInfo(&r, 1), [&](auto* l) { s.ReleaseNodeInfo(l); }); },
        [&](const T_NodeParam& r) { return s.UpdateNodeInfo(&r, 1); },
        [](T_NodeParam& c, const T_NodeParam& k) { c.NodeGuid = k.NodeGuid; });
    roundTrip<T_NodeElementParam>(
        "nodeelement", 1000, [&](auto* r, int n) { return s.InsertNodeElement(r, n); },
        [&](const T_NodeElementParam& r) {
            return take(s.QueryNodeElement(&r, 1), [&](auto* l) { s.ReleaseNodeElementList(l); });
        },
        [&](const T_NodeElementParam& r) { return s.UpdateNodeElement(&r, 1); },
        [](T_NodeElementParam& c, const T_NodeElementParam& k) { c.Guid = k.Guid; });

    // A round trip cannot notice two columns swapped in both the insert and the query, since the
    // two mistakes cancel out. Reading DeviceType and VenderType by column name in plain SQL shows
    // that 2 and 7 landed in the right places.
    T_NodeElementParam element;
    element.Guid = "e";
    element.DeviceType = 2;
    element.VenderType = 7;
    ASSERT_EQ(0, s.InsertNodeElement(&element, 1));
    EXPECT_EQ("2/7", scalar("select concat(DeviceType, '/', VenderType) as v from nodeelement where Guid = 'e'"));
    auto read = take(s.QueryNodeElement(&element, 1), [&](auto* l) { s.ReleaseNodeElementList(l); });
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(2, read[0].DeviceType);
    EXPECT_EQ(7, read[0].VenderType);
}

TEST_F(StowbaseLayout, IdsFollowArrayOrderAndNeverRepeatAcrossThreads)
{
    Stowbase& s = *m_service;
    T_GroupInfo three[3];
    for (int i = 0; i < 3; ++i) {
        three[i].GroupGuid = "g" + std::to_string(i);
        three[i].ViewGroupInfoGuid = "vg";
    }
    ASSERT_EQ(0, s.InsertGroupInfo(three, 3));
    T_GroupInfo fourth;
    fourth.GroupGuid = "g3";
    fourth.ViewGroupInfoGuid = "vg";
    // The single-record overload must go on from the Ids of the array call: three groups took 1 to
    // 3, so this one gets 4.
    ASSERT_EQ(0, s.InsertGroupInfo(fourth));
    EXPECT_EQ("g0:1,g1:2,g2:3,g3:4", scalar("select group_concat(GroupGuid, ':', Id order by Id) as v from groupinfo"));

    // The cells of a view in one call come back in array order, whatever
    // their keys and numbers say.
    const char* keys[] = {"zz", "aa", "mm", "bb"};
    // Keys and numbers are picked so that sorting by either would show. By Guid the order would be
    // aa, bb, mm, zz; by ItemNumber, which runs 9, 8, 7, 6, it would be bb, mm, aa, zz.
    T_ViewItem view[4];
    for (int i = 0; i < 4; ++i) {
        view[i].Guid = keys[i];
        view[i].ViewInfoGuid = "v";
        view[i].ItemNumber = 9 - i;
    }
    ASSERT_EQ(0, s.InsertViewItem(view, 4));
    auto back = cells("v");
    ASSERT_EQ(4u, back.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keys[i], back[i].Guid);

    const int kThreads = 8;
    const int kRounds = 20;
    // The workers only count their failures in an atomic, and the main thread checks the sum once
    // they have finished.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // The other captures are references to locals, which stay alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                T_ViewItem pair[2];
                // The two keys of a pair differ only in the last letter, such as t3-7a and t3-7b.
                // The join below depends on this to find the partner of a row.
                pair[0].Guid = "t" + std::to_string(t) + "-" + std::to_string(round) + "a";
                pair[1].Guid = "t" + std::to_string(t) + "-" + std::to_string(round) + "b";
                if (s.InsertViewItem(pair, 2) != 0)
                    ++failures;
            }
        });
    }
    // Every insert has to be finished before the failures and rows are counted, and a thread
    // object destroyed while still joinable would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    // Four cells from above plus 8 threads times 20 rounds times 2 rows make 324. As many distinct
    // Ids as rows means that none was given out twice.
    const std::string rows = std::to_string(4 + kThreads * kRounds * 2);
    EXPECT_EQ(rows, count("viewitem"));
    EXPECT_EQ(rows, scalar("select count(distinct Id) as v from viewitem"));
    // For each "a" row the statement looks for the "b" row with the same stem and the next Id. All
    // 160 pairs must match, so no other thread's row may get between the two rows of one call.
    EXPECT_EQ(std::to_string(kThreads * kRounds),
              scalar("select count(*) as v from viewitem a join viewitem b on b.Guid = concat(left(a.Guid, "
                     "char_length(a.Guid) - 1), 'b') where a.Guid like 't%a' and b.Id = a.Id + 1"))
        << "the rows of one call take consecutive Ids";
}

TEST_F(StowbaseLayout, QueriesGiveEmptyListsNullOnlyForNoKeyOrSingleRecord)
{
    Stowbase& s = *m_service;
    T_ViewItem unknownCell;
    unknownCell.Guid = "none";
    T_ViewItemInfo unknownContent;
    unknownContent.Guid = "none";
    T_EMapInfo unknownMap;
    unknownMap.MapGuid = "none";
    T_EMapInfo keyless;
    T_NodeParam unknownNode;
    unknownNode.NodeGuid = "none";
    T_NodeElementParam unknownElement;
    unknownElement.Guid = "none";
    // A query's answer on empty tables: -1 for null, else the count.
    auto shape = [](auto* list, auto release) {
        // The count is read before the release, after which the list must not be touched.
        int answer = list == nullptr ? -1 : list->count;
        bool nullArray = list == nullptr || list->items == nullptr;
        release(list);
        // An empty list must also have a null items pointer. A list with a non-null array gives
        // -2, which no case expects, so it fails whatever its count.
        return nullArray ? answer : -2;
    };
    // The calls are stored as functions and run in the loop below, so a wrong answer is reported
    // with the name of its query. They capture the key records by reference.
    const struct {
        const char* name;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"QueryViewGroupInfo", [&] { return shape(s.QueryViewGroupInfo("none", "u", true), [&](auto* l) { s.ReleaseViewGroupInfoList(l); }); }, 0},
        {"QueryGroupInfo", [&] { return shape(s.QueryGroupInfo("none"), [&](auto* l) { s.ReleaseGroupInfoList(l); }); }, 0},
        {"QueryViewInfo", [&] { return shape(s.QueryViewInfo("none"), [&](auto* l) { s.ReleaseViewInfoList(l); }); }, 0},
        {"QueryViewItem", [&] { return shape(s.QueryViewItem(""), [&](auto* l) { s.ReleaseViewItemList(l); }); }, 0},
        {"QueryViewItemInfo by cells", [&] { return shape(s.QueryViewItemInfo(&unknownCell, 1), [&](auto* l) { s.ReleaseViewItemInfoList(l); }); }, 0},
        {"QueryViewItemInfo without cells", [&] { return shape(s.QueryViewItemInfo(&unknownCell, 0), [&](auto* l) { s.ReleaseViewItemInfoList(l); }); }, -1},
        {"QueryCarousel", [&] { return shape(s.QueryCarousel("none"), [&](auto* l) { s.ReleaseCarouselList(l); }); }, 0},
        {"QueryCarousel by contents", [&] { return shape(s.QueryCarousel(&unknownContent, 1), [&](auto* l) { s.ReleaseCarouselList(l); }); }, 0},
        {"QueryCarousel without contents", [&] { return shape(s.QueryCarousel(static_cast<const T_ViewItemInfo*>(nullptr), 3), [&](auto* l) { s.ReleaseCarouselList(l); }); }, -1},
        {"QueryEMapInfo", [&] { return shape(s.QueryEMapInfo(&unknownMap, 1, true), [&](auto* l) { s.ReleaseEMapInfoList(l); }); }, 0},
        {"QueryEMapInfo without a key", [&] { return shape(s.QueryEMapInfo(&keyless, 1, true), [&](auto* l) { s.ReleaseEMapInfoList(l); }); }, -1},
        {"QueryEMapItemInfo", [&] { return shape(s.QueryEMapItemInfo(&unknownMap, 1), [&](auto* l) { s.ReleaseEMapItemInfoList(l); }); }, 0},
        {"QueryEMapItemInfo without a key", [&] { return shape(s.QueryEMapItemInfo(&keyless, 1), [&](auto* l) { s.ReleaseEMapItemInfoList(l); }); }, -1},
        {"QueryNodeInfo", [&] { return shape(s.QueryNodeInfo(&unknownNode, 1), [&](auto* l) { s.ReleaseNodeInfo(l); }); }, 0},
        {"QueryNodeInfo of every row", [&] { return shape(s.QueryNodeInfo(nullptr, 0), [&](auto* l) { s.ReleaseNodeInfo(l); }); }, 0},
        {"QueryNodeInfo null array", [&] { return shape(s.QueryNodeInfo(nullptr, 2), [&](auto* l) { s.ReleaseNodeInfo(l); }); }, -1},
        {"QueryNodeElement by nodes", [&] { return shape(s.QueryNodeElement(&unknownNode, 1), [&](auto* l) { s.ReleaseNodeElementList(l); }); }, 0},
        {"QueryNodeElement", [&] { return shape(s.QueryNodeElement(&unknownElement, 1), [&](auto* l) { s.ReleaseNodeElementList(l); }); }, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.call()) << c.name;

    EXPECT_EQ(nullptr, s.QueryViewItemInfo("none")) << "the single content query finds no row";
    T_ViewItemInfo contents[2];
    // The cell keys run against the order of insertion, so c0 coming back shows that the first row
    // is not chosen by the lowest ViewItemGuid.
    contents[0].Guid = "c0";
    contents[0].ViewItemGuid = "cell-b";
    contents[1].Guid = "c1";
    contents[1].ViewItemGuid = "cell-a";
    ASSERT_EQ(0, s.InsertViewItemInfo(contents, 2));
    T_ViewItemInfo* first = s.QueryViewItemInfo("");
    ASSERT_NE(nullptr, first) << "an empty key reads the table's first row";
    EXPECT_EQ("c0", first->Guid);
    s.ReleaseViewItemInfo(first);
    // Callers may pass on a null result without checking it, so both release methods have to take
    // null.
    s.ReleaseViewItemInfo(nullptr);
    s.ReleaseViewItemInfoList(nullptr);
}

TEST_F(StowbaseLayout, ViewGroupQueryByKeysAndTheSharedType)
{
    Stowbase& s = *m_service;
    auto group = [](const char* guid, const char* user, int type) {
        T_ViewGroupInfo g;
        g.Guid = guid;
        g.UserGuid = user;
        g.ViewGroupType = type;
        return g;
    };
    T_ViewGroupInfo rows[4] = {group("mine", "u", 2), group("shared", "other", 1), group("theirs", "other", 0),
                               group("mine-too", "u", 0)};
    ASSERT_EQ(0, s.InsertViewGroupInfo(rows, 4));
    // The shared flag adds the groups of type 1 to whatever the keys select, without testing them
    // against the keys. For "mine" with user "other" the keys match nothing, since "mine" belongs
    // to "u", yet "shared" still comes back. With both keys empty the whole table matches and the
    // flag changes nothing.
    const struct {
        const char* guid;
        const char* user;
        bool shared;
        std::string expected;
    } cases[] = {
        {"", "", false, "mine-too,theirs,shared,mine"},
        {"", "", true, "mine-too,theirs,shared,mine"},
        {"", "u", false, "mine-too,mine"},
        {"", "u", true, "mine-too,shared,mine"},
        {"mine", "u", false, "mine"},
        {"mine", "other", true, "shared"},
        {"nobody", "", false, ""},
    };
    for (const auto& c : cases) {
        auto found = take(s.QueryViewGroupInfo(c.guid, c.user, c.shared), [&](auto* l) { s.ReleaseViewGroupInfoList(l); });
        // Starting at 1 compares each group with the one before it, and skips the loop for an
        // empty or single result. This check must precede the sort below, which would hide a wrong
        // order.
        for (size_t i = 1; i < found.size(); ++i)
            EXPECT_LE(found[i - 1].ViewGroupType, found[i].ViewGroupType) << "ordered by type";
        // Within one type the server's order holds: compare by key there.
        std::stable_sort(found.begin(), found.end(), [](const T_ViewGroupInfo& a, const T_ViewGroupInfo& b) {
            return a.ViewGroupType != b.ViewGroupType ? a.ViewGroupType < b.ViewGroupType : a.Guid < b.Guid;
        });
        std::string guids;
        for (const auto& g : found)
            guids += (guids.empty() ? "" : ",") + g.Guid;
        EXPECT_EQ(c.expected, guids) << c.guid << "/" << c.user << "/" << c.shared;
    }
}

TEST_F(StowbaseLayout, NodeQueriesSkipEmptyKeysAndOrderByName)
{
    Stowbase& s = *m_service;
    T_NodeParam nodes[3];
    const char* names[] = {"beta", "alpha", "gamma"};
    for (int i = 0; i < 3; ++i) {
        nodes[i].NodeGuid = "n" + std::to_string(i);
        nodes[i].NodeName = names[i];
    }
    ASSERT_EQ(0, s.InsertNodeInfo(nodes, 3));
    // A default record has an empty NodeGuid. It must neither match a row nor turn the query into
    // one for the whole table while other keys are present.
    T_NodeParam keys[3] = {nodes[0], T_NodeParam(), nodes[2]};
    auto some = take(s.QueryNodeInfo(keys, 3), [&](auto* l) { s.ReleaseNodeInfo(l); });
    ASSERT_EQ(2u, some.size()) << "the empty middle key adds nothing";
    EXPECT_EQ("beta", some[0].NodeName);
    EXPECT_EQ("gamma", some[1].NodeName);
    T_NodeParam onlyEmpty[2];
    auto all = take(s.QueryNodeInfo(onlyEmpty, 2), [&](auto* l) { s.ReleaseNodeInfo(l); });
    ASSERT_EQ(3u, all.size()) << "only empty keys: every row";
    // The node named "alpha" was inserted second, so its coming first shows the order is by name
    // and not by insertion.
    EXPECT_EQ("alpha", all[0].NodeName);

    T_NodeElementParam elements[3];
    for (int i = 0; i < 3; ++i) {
        elements[i].Guid = "e" + std::to_string(i);
        elements[i].NodeGuid = i < 2 ? "n0" : "n2";
        elements[i].DisplayName = names[i];
    }
    ASSERT_EQ(0, s.InsertNodeElement(elements, 3));
    // The type of the key record picks the overload: a node record selects the elements under that
    // node, an element record selects by the element's own Guid.
    auto underN0 = take(s.QueryNodeElement(&nodes[0], 1), [&](auto* l) { s.ReleaseNodeElementList(l); });
    ASSERT_EQ(2u, underN0.size());
    EXPECT_EQ("alpha", underN0[0].DisplayName);

    // The same array that reads the whole table in a query is refused by the delete, so empty keys
    // cannot clear it.
    EXPECT_EQ(-1, s.DeleteNodeInfo(onlyEmpty, 2));
    EXPECT_EQ(1, s.DeleteNodeInfo(&nodes[0], 1));
    EXPECT_EQ("3", count("nodeelement")) << "deleting a node leaves its elements";
    // The node's row is already gone, but its elements are found by their NodeGuid, so they can
    // still be deleted afterwards. The answer is the number of rows removed, here e0 and e1.
    EXPECT_EQ(2, s.DeleteNodeElement(&nodes[0], 1));
    EXPECT_EQ(1, s.DeleteNodeElement(&elements[2], 1));
    EXPECT_EQ("0", count("nodeelement"));
}

// One array of maps in the three edit states, handed to every call.
TEST_F(StowbaseLayout, MapBatchTakesEachRecordOnceByItsState)
{
    Stowbase& s = *m_service;
    auto map = [](const char* guid, int state) {
        T_EMapInfo m;
        m.MapGuid = guid;
        m.UserGuid = "u";
        m.MapName = std::string("name of ") + guid;
        m.EditState = state;
        // An easily recognised time, set so that the test can tell whether the record's own
        // LastTime reached the table.
        m.LastTime = 12345;
        return m;
    };
    T_EMapInfo stored[2] = {map("changed", 0), map("deleted", 0)};
    ASSERT_EQ(0, s.InsertEMapInfo(stored, 2));
    EXPECT_EQ("1,2", scalar("select group_concat(Id order by Id) as v from mapinfo"));
    EXPECT_EQ("1", scalar("select count(distinct LastTime) as v from mapinfo")) << "one time per call";
    EXPECT_NE("12345", scalar("select LastTime as v from mapinfo limit 1")) << "the records' time is not used";
    // Both items are in the default state and are not handed to the delete later. One hangs on the
    // map to be deleted and must go with it, the other must stay.
    T_EMapItemInfo onDeleted[2];
    onDeleted[0].Guid = "item-not-passed";
    onDeleted[0].MapInfoGuid = "deleted";
    onDeleted[1].Guid = "item-kept";
    onDeleted[1].MapInfoGuid = "changed";
    ASSERT_EQ(0, s.InsertEMapItemInfo(onDeleted, 2));

    // Insert takes state 0, update state 1 and delete state 2, so the same array can go to each
    // call in turn. State 5 belongs to none of them, and "other-state" must not show up in the
    // table.
    T_EMapInfo batch[4] = {map("new", 0), map("changed", 1), map("deleted", 2), map("other-state", 5)};
    batch[1].MapName = "renamed";
    ASSERT_EQ(0, s.InsertEMapInfo(batch, 4));
    ASSERT_EQ(0, s.UpdateEMapInfo(batch, 4));
    EXPECT_EQ(1, s.DeleteEMapInfo(batch, 4));
    // Given maps, this overload deletes the items lying on the maps in state 2. It works although
    // the map's row was removed by the call before.
    EXPECT_EQ(1, s.DeleteEMapItemInfo(batch, 4)) << "every item of the deleted map";
    EXPECT_EQ("changed:renamed:1,new:name of new:3",
              scalar("select group_concat(MapGuid, ':', MapName, ':', Id order by MapGuid) as v from mapinfo"))
        << "the changed map keeps its Id";
    EXPECT_EQ("item-kept", scalar("select group_concat(Guid) as v from mapitemparam"));

    // Only changed maps: the insert answers 0, the deletes -1, nothing written.
    T_EMapInfo onlyChanged[1] = {map("changed", 1)};
    // LastTime is part of the snapshot, so a call that merely stamped a new time on a row would
    // show up as well.
    const std::string before = scalar("select group_concat(MapGuid, Id, LastTime) as v from mapinfo");
    EXPECT_EQ(0, s.InsertEMapInfo(onlyChanged, 1));
    EXPECT_EQ(-1, s.DeleteEMapInfo(onlyChanged, 1));
    EXPECT_EQ(-1, s.DeleteEMapItemInfo(onlyChanged, 1));
    T_EMapInfo onlyNew[1] = {map("x", 0)};
    EXPECT_EQ(0, s.UpdateEMapInfo(onlyNew, 1));
    EXPECT_EQ(before, scalar("select group_concat(MapGuid, Id, LastTime) as v from mapinfo"));
    T_EMapItemInfo unchanged[1];
    unchanged[0].Guid = "item-kept";
    unchanged[0].EditState = 1;
    // The item calls answer differently from the map calls when no record is in their state:
    // inserting or updating items gives -1, where the same on maps gives 0.
    EXPECT_EQ(-1, s.InsertEMapItemInfo(unchanged, 1));
    unchanged[0].EditState = 0;
    EXPECT_EQ(-1, s.UpdateEMapItemInfo(unchanged, 1));
    EXPECT_EQ(-1, s.DeleteEMapItemInfo(unchanged, 1));
    EXPECT_EQ("1", count("mapitemparam"));

    // A key record with a user key and a map key selects by the user.
    T_EMapInfo byUser;
    // The map key names no stored map, so finding both remaining maps of "u" proves that it was
    // ignored in favour of the user key.
    byUser.UserGuid = "u";
    byUser.MapGuid = "no-such-map";
    EXPECT_EQ(2u, maps(&byUser, 1).size());
    EXPECT_EQ(maps(&byUser, 1).size(), take(s.QueryEMapInfo(&byUser, 1, true), [&](auto* l) { s.ReleaseEMapInfoList(l); }).size());
}

TEST_F(StowbaseLayout, DeletesByRecordsTakeEveryChildOfTheNamedParents)
{
    Stowbase& s = *m_service;
    T_GroupInfo groups3[3];
    // Groups g0 and g1 share the parent vg1 and g2 stands under vg2, so a delete by parent must
    // take two rows and leave one.
    const char* parents[] = {"vg1", "vg1", "vg2"};
    for (int i = 0; i < 3; ++i) {
        groups3[i].GroupGuid = "g" + std::to_string(i);
        groups3[i].ViewGroupInfoGuid = parents[i];
    }
    ASSERT_EQ(0, s.InsertGroupInfo(groups3, 3));
    T_ViewGroupInfo viewGroup;
    viewGroup.Guid = "vg1";
    ASSERT_EQ(0, s.InsertViewGroupInfo(viewGroup));
    T_ViewInfo view;
    view.ViewGuid = "v";
    view.GroupGuid = "g0";
    ASSERT_EQ(0, s.InsertViewInfo1(view));

    // Refused: no key would clear the table.
    EXPECT_EQ(-1, s.DeleteGroupInfo(""));
    EXPECT_EQ(-1, s.DeleteViewInfo(""));
    EXPECT_EQ(-1, s.DeleteViewItem(""));
    EXPECT_EQ(-1, s.DeleteCarousel(""));
    EXPECT_EQ(-1, s.DeleteViewGroupInfo("", ""));
    EXPECT_EQ("3", count("groupinfo"));

    EXPECT_EQ(1, s.DeleteViewGroupInfo("vg1", ""));
    EXPECT_EQ("3", count("groupinfo")) << "a parent delete touches no child table";
    T_GroupInfo named;
    // Only ViewGroupInfoGuid counts for this delete. GroupGuid is filled in to show that it does
    // not narrow the delete down to g0, so a caller wanting to remove a single group must not use
    // this call.
    named.GroupGuid = "g0";
    named.ViewGroupInfoGuid = "vg1";
    EXPECT_EQ(2, s.DeleteGroupInfo(&named, 1)) << "both groups of vg1, not only the record's";
    EXPECT_EQ("g2", scalar("select group_concat(GroupGuid) as v from groupinfo"));
    // The view under g0 outlives its group. Deletes do not cascade, so a caller has to clear each
    // level itself.
    EXPECT_EQ("1", count("viewinfo"));
}

TEST_F(StowbaseLayout, AnOverlongTextRefusesTheWholeBatch)
{
    Stowbase& s = *m_service;
    T_ViewItem cells[2];
    cells[0].Guid = "fits";
    cells[1].Guid = "too-long";
    // The last four bytes are one character in UTF-8, which makes 256 characters in 259 bytes.
    // That is one character more than the 255 that fit.
    cells[1].DisplayName = std::string(255, 'x') + "\xF0\x9F\x93\xB7";
    // The first record would fit by itself, but it is refused together with the second, so a
    // caller can correct the batch and send it again whole.
    EXPECT_EQ(-1, s.InsertViewItem(cells, 2));
    EXPECT_EQ("0", count("viewitem")) << "nothing cut, nothing half-stored";
    // The resize counts bytes. Each x is one byte, so it cuts off exactly the four-byte character
    // and leaves a text right at the limit, which must be stored in full.
    cells[1].DisplayName.resize(255);
    EXPECT_EQ(0, s.InsertViewItem(cells, 2));
    EXPECT_EQ(std::string(255, 'x'), scalar("select DisplayName as v from viewitem where Guid = 'too-long'"));
}

}  // namespace
