// The layout, map and node tree operations of the service object against a
// recording connection: where each one goes, what it sends, and what it
// refuses to send.
#include "RecordingDataAccess.h"

#include "Stowbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stowbase {

// Builds service objects on a recording connection.
class StowbaseTestAccess {
public:
    // Sets the members by hand instead of going through Initialize, so no server is needed. The
    // double is stored in the service and also handed out through access, which lets a test clear
    // and read the recorded statements. Without withTableObjects the service has a connection but
    // no table objects, the state in which each operation must refuse to work.
    static std::unique_ptr<Stowbase> make(RecordingDataAccess** access, bool withTableObjects)
    {
        // std::make_unique would call the constructor from outside this class and so could not use
        // access that is granted to this class alone.
        std::unique_ptr<Stowbase> service(new Stowbase);
        *access = new RecordingDataAccess;
        service->m_pDataAccess = *access;
        service->m_dbName = "db";
        // The table objects take the connection and the database name in their constructors, so
        // both members must be set before they are created.
        if (withTableObjects)
            service->createTableObjects();
        return service;
    }
};

}  // namespace stowbase

using namespace stowbase;

namespace {

// Three records of each kind, keyed, in the edit states 0, 1 and 2.
struct Records {
    Records()
    {
        for (int i = 0; i < 3; ++i) {
            // The own keys k0, k1 and k2 are the same in every kind, while the groups, views,
            // cells, contents, carousels and map items also share one parent key per kind. A key
            // in a statement thus shows whether the call went by the record itself or by its
            // parent: 'k0' is an own key, 'vg' a parent.
            const std::string k = "k" + std::to_string(i);
            viewGroups[i].Guid = k;
            groups[i].GroupGuid = k;
            groups[i].ViewGroupInfoGuid = "vg";
            views[i].ViewGuid = k;
            views[i].GroupGuid = "g";
            cells[i].Guid = k;
            cells[i].ViewInfoGuid = "v";
            contents[i].Guid = k;
            contents[i].ViewItemGuid = "c";
            carousels[i].Guid = k;
            carousels[i].ItemInfoGuid = "ci";
            maps[i].MapGuid = k;
            // With the states 0, 1 and 2 each map batch finds exactly one record to take: the
            // insert k0, the replace k1 and the delete k2. The map items below are laid out the
            // same way.
            maps[i].EditState = i;
            items[i].Guid = k;
            items[i].MapInfoGuid = "m";
            items[i].EditState = i;
            nodes[i].NodeGuid = k;
            elements[i].Guid = k;
        }
    }
    T_ViewGroupInfo viewGroups[3];
    T_GroupInfo groups[3];
    T_ViewInfo views[3];
    T_ViewItem cells[3];
    T_ViewItemInfo contents[3];
    T_CarouselInfo carousels[3];
    T_EMapInfo maps[3];
    T_EMapItemInfo items[3];
    T_NodeParam nodes[3];
    T_NodeElementParam elements[3];
};

// Selects the refusal a test expects: -1 from a Number operation, null (counted as 0) from a
// Pointer operation.
enum class Kind { Number, Pointer };

// One row of the table that two tests walk through. With table objects the sent statement is
// searched for the text in sends; without them kind decides which refusal is right and sends is
// not looked at.
struct Operation {
    const char* name;
    Kind kind;
    // The answer as a number: the int result, or 0/1 for a null/non-null pointer.
    std::function<long(Stowbase&, const Records&)> call;
    // Found in the one statement the call sends besides the Id query.
    const char* sends;
};

// Reduces a query result to null or not null, so that queries and int operations fit the same
// function type and can be compared in one loop.
template <class T>
long pointer(T* p)
{
    return p == nullptr ? 0 : 1;
}

// A new operation of the layout, map or node tables needs a row here to be covered by both the
// statement test and the test without table objects. The name matters as well: the statement test
// takes a row whose name begins with Delete for a delete and expects another answer from it.
std::vector<Operation> operations()
{
    using S = Stowbase;
    using R = Records;
    // The fragments go on to the space or parenthesis after the table name, because "insert into
    // viewitem" alone would also be found in a statement on viewiteminfo. Those ending in 'k0' or
    // show that the keys of several records are joined in one condition. Deletes that go by edit
    // state name k2 alone, the only record in state 2, whereas the map queries start at k0 and so
    // do not select by state.
    return {
        {"InsertViewItemInfo one", Kind::Number, [](S& s, const R& r) { return s.InsertViewItemInfo(r.contents[0]); }, "insert into viewiteminfo ("},
        {"InsertViewItemInfo", Kind::Number, [](S& s, const R& r) { return s.InsertViewItemInfo(r.contents, 3); }, "insert into viewiteminfo ("},
        {"UpdateViewItemInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateViewItemInfo(r.contents[0]); }, "update viewiteminfo set"},
        {"DeleteViewItemInfo key", Kind::Number, [](S& s, const R&) { return s.DeleteViewItemInfo(std::string("c")); }, "delete from viewiteminfo where ViewItemGuid = 'c'"},
        {"DeleteViewItemInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteViewItemInfo(r.contents, 3); }, "delete from viewiteminfo where"},
        {"QueryViewItemInfo key", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryViewItemInfo(std::string("c"))); }, "from viewiteminfo where ViewItemGuid = 'c'"},
        {"QueryViewItemInfo cells", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryViewItemInfo(r.cells, 3)); }, "from viewiteminfo where ViewItemGuid = 'k0' or"},
        {"InsertViewItem one", Kind::Number, [](S& s, const R& r) { return s.InsertViewItem(r.cells[0]); }, "insert into viewitem ("},
        {"InsertViewItem", Kind::Number, [](S& s, const R& r) { return s.InsertViewItem(r.cells, 3); }, "insert into viewitem ("},
        {"UpdateViewItem", Kind::Number, [](S& s, const R& r) { return s.UpdateViewItem(r.cells[0]); }, "update viewitem set"},
        {"DeleteViewItem key", Kind::Number, [](S& s, const R&) { return s.DeleteViewItem(std::string("v")); }, "delete from viewitem where ViewInfoGuid = 'v'"},
        {"DeleteViewItem", Kind::Number, [](S& s, const R& r) { return s.DeleteViewItem(r.cells, 3); }, "delete from viewitem where"},
        {"QueryViewItem", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryViewItem("v")); }, "from viewitem where ViewInfoGuid = 'v' order by Id"},
        {"InsertViewInfo1", Kind::Number, [](S& s, const R& r) { return s.InsertViewInfo1(r.views[0]); }, "insert into viewinfo ("},
        {"InsertViewInfo", Kind::Number, [](S& s, const R& r) { return s.InsertViewInfo(r.views, 3); }, "insert into viewinfo ("},
        {"UpdateViewInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateViewInfo(r.views[0]); }, "update viewinfo set"},
        {"DeleteViewInfo key", Kind::Number, [](S& s, const R&) { return s.DeleteViewInfo(std::string("g")); }, "delete from viewinfo where GroupGuid = 'g'"},
        {"DeleteViewInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteViewInfo(r.views, 3); }, "delete from viewinfo where"},
        {"QueryViewInfo", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryViewInfo("g")); }, "from viewinfo where GroupGuid = 'g' order by Id"},
        {"InsertGroupInfo one", Kind::Number, [](S& s, const R& r) { return s.InsertGroupInfo(r.groups[0]); }, "insert into groupinfo ("},
        {"InsertGroupInfo", Kind::Number, [](S& s, const R& r) { return s.InsertGroupInfo(r.groups, 3); }, "insert into groupinfo ("},
        {"UpdateGroupInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateGroupInfo(r.groups[0]); }, "update groupinfo set"},
        {"DeleteGroupInfo key", Kind::Number, [](S& s, const R&) { return s.DeleteGroupInfo(std::string("vg")); }, "delete from groupinfo where ViewGroupInfoGuid = 'vg'"},
        {"DeleteGroupInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteGroupInfo(r.groups, 3); }, "delete from groupinfo where"},
        {"QueryGroupInfo", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryGroupInfo("vg")); }, "from groupinfo where ViewGroupInfoGuid = 'vg' order by Id"},
        {"InsertViewGroupInfo one", Kind::Number, [](S& s, const R& r) { return s.InsertViewGroupInfo(r.viewGroups[0]); }, "insert into viewgroupinfo ("},
        {"InsertViewGroupInfo", Kind::Number, [](S& s, const R& r) { return s.InsertViewGroupInfo(r.viewGroups, 3); }, "insert into viewgroupinfo ("},
        {"UpdateViewGroupInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateViewGroupInfo(r.viewGroups[0]); }, "update viewgroupinfo set"},
        {"DeleteViewGroupInfo", Kind::Number, [](S& s, const R&) { return s.DeleteViewGroupInfo("", "u"); }, "delete from viewgroupinfo where UserGuid = 'u'"},
        {"QueryViewGroupInfo", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryViewGroupInfo("", "u", true)); }, "from viewgroupinfo where (UserGuid = 'u') or ViewGroupType = 1 order by ViewGroupType"},
        {"InsertCarousel one", Kind::Number, [](S& s, const R& r) { return s.InsertCarousel(r.carousels[0]); }, "insert into carousel ("},
        {"InsertCarousel", Kind::Number, [](S& s, const R& r) { return s.InsertCarousel(r.carousels, 3); }, "insert into carousel ("},
        {"UpdateCarousel", Kind::Number, [](S& s, const R& r) { return s.UpdateCarousel(r.carousels[0]); }, "update carousel set"},
        {"DeleteCarousel key", Kind::Number, [](S& s, const R&) { return s.DeleteCarousel(std::string("ci")); }, "delete from carousel where ItemInfoGuid = 'ci'"},
        {"DeleteCarousel", Kind::Number, [](S& s, const R& r) { return s.DeleteCarousel(r.carousels, 3); }, "delete from carousel where"},
        {"QueryCarousel key", Kind::Pointer, [](S& s, const R&) { return pointer(s.QueryCarousel("ci")); }, "from carousel where ItemInfoGuid = 'ci' order by nIndex"},
        {"QueryCarousel contents", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryCarousel(r.contents, 3)); }, "from carousel where ItemInfoGuid = 'k0' or"},
        {"InsertEMapInfo", Kind::Number, [](S& s, const R& r) { return s.InsertEMapInfo(r.maps, 3); }, "insert into mapinfo ("},
        {"UpdateEMapInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateEMapInfo(r.maps, 3); }, "on duplicate key update"},
        {"DeleteEMapInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteEMapInfo(r.maps, 3); }, "delete from mapinfo where MapGuid = 'k2'"},
        {"QueryEMapInfo", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryEMapInfo(r.maps, 3, false)); }, "from mapinfo where MapGuid = 'k0' or"},
        {"InsertEMapItemInfo", Kind::Number, [](S& s, const R& r) { return s.InsertEMapItemInfo(r.items, 3); }, "insert into mapitemparam ("},
        {"UpdateEMapItemInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateEMapItemInfo(r.items, 3); }, "on duplicate key update"},
        {"DeleteEMapItemInfo maps", Kind::Number, [](S& s, const R& r) { return s.DeleteEMapItemInfo(r.maps, 3); }, "delete from mapitemparam where MapInfoGuid = 'k2'"},
        {"DeleteEMapItemInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteEMapItemInfo(r.items, 3); }, "delete from mapitemparam where Guid = 'k2'"},
        {"QueryEMapItemInfo", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryEMapItemInfo(r.maps, 3)); }, "from mapitemparam where MapInfoGuid = 'k0' or"},
        {"InsertNodeInfo", Kind::Number, [](S& s, const R& r) { return s.InsertNodeInfo(r.nodes, 3); }, "insert into nodeinfo ("},
        {"UpdateNodeInfo", Kind::Number, [](S& s, const R& r) { return s.UpdateNodeInfo(r.nodes, 3); }, "replace into nodeinfo ("},
        {"DeleteNodeInfo", Kind::Number, [](S& s, const R& r) { return s.DeleteNodeInfo(r.nodes, 3); }, "delete from nodeinfo where NodeGuid = 'k0' or"},
        {"QueryNodeInfo", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryNodeInfo(r.nodes, 3)); }, "from nodeinfo where NodeGuid = 'k0' or"},
        {"InsertNodeElement", Kind::Number, [](S& s, const R& r) { return s.InsertNodeElement(r.elements, 3); }, "insert into nodeelement ("},
        {"UpdateNodeElement", Kind::Number, [](S& s, const R& r) { return s.UpdateNodeElement(r.elements, 3); }, "replace into nodeelement ("},
        {"DeleteNodeElement nodes", Kind::Number, [](S& s, const R& r) { return s.DeleteNodeElement(r.nodes, 3); }, "delete from nodeelement where NodeGuid = 'k0' or"},
        {"DeleteNodeElement", Kind::Number, [](S& s, const R& r) { return s.DeleteNodeElement(r.elements, 3); }, "delete from nodeelement where Guid = 'k0' or"},
        {"QueryNodeElement nodes", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryNodeElement(r.nodes, 3)); }, "from nodeelement where NodeGuid = 'k0' or"},
        {"QueryNodeElement", Kind::Pointer, [](S& s, const R& r) { return pointer(s.QueryNodeElement(r.elements, 3)); }, "from nodeelement where Guid = 'k0' or"},
    };
}

// Each release operation must accept null. Both tests that call this do so after their loop, once
// with table objects and once without, so a release must not depend on its table object being
// there.
void releaseEverything(Stowbase& s)
{
    s.ReleaseViewItemInfo(nullptr);
    s.ReleaseViewItemInfoList(nullptr);
    s.ReleaseViewItemList(nullptr);
    s.ReleaseViewInfoList(nullptr);
    s.ReleaseGroupInfoList(nullptr);
    s.ReleaseViewGroupInfoList(nullptr);
    s.ReleaseCarouselList(nullptr);
    s.ReleaseEMapInfoList(nullptr);
    s.ReleaseEMapItemInfoList(nullptr);
    s.ReleaseNodeInfo(nullptr);
    s.ReleaseNodeElementList(nullptr);
}

// Runs each operation on one shared service and checks its answer, the number of statements and
// the text that ties the statement to its table.
TEST(StowbaseLayoutRecording, EveryOperationReachesItsTableWithOneStatement)
{
    RecordingDataAccess* access = nullptr;
    auto service = StowbaseTestAccess::make(&access, true);
    Records records;
    for (const Operation& op : operations()) {
        // The double only appends, so the statements of the previous operation must go before the
        // next one is counted.
        access->statements.clear();
        // Writes map the layer's 1 to 0, deletes pass it on, queries fail.
        const bool isDelete = std::string(op.name).rfind("Delete", 0) == 0;
        // The double answers 1 to writes and null to queries. InsertViewItem therefore turns a 1
        // into 0, DeleteViewItem hands the 1 through, and QueryViewItem gives null, which
        // pointer() turns into 0. The 0 means success for a write but a failed query for a Pointer
        // row.
        EXPECT_EQ(isDelete ? 1 : 0, op.call(*service, records)) << op.name;
        std::vector<std::string> sent;
        for (const std::string& s : access->rowStatements()) {
            // Comparing rfind at position 0 with 0 is a prefix test. It drops the query for the
            // highest Id that goes ahead of inserts into numbered tables; the lock statements are
            // already left out by rowStatements.
            if (s.rfind("select max(Id) as Id from ", 0) != 0)
                sent.push_back(s);
        }
        // Must be fatal, since the next line reads sent[0] and an empty vector has no such
        // element. A failure here also ends the loop, so the operations after it are not tried.
        ASSERT_EQ(1u, sent.size()) << op.name;
        // Searched anywhere in the text rather than at its start, because "on duplicate key
        // update" and the from clauses come after a column list.
        EXPECT_NE(std::string::npos, sent[0].find(op.sends)) << op.name << ": " << sent[0];
    }
    releaseEverything(*service);
}

// An operation whose table object was never created must give its refusal value without touching
// the connection, although the connection itself is set.
TEST(StowbaseLayoutRecording, MissingTableObjectsAnswerMinusOneOrNullAndSendNothing)
{
    RecordingDataAccess* access = nullptr;
    auto service = StowbaseTestAccess::make(&access, false);
    Records records;
    for (const Operation& op : operations())
        EXPECT_EQ(op.kind == Kind::Number ? -1 : 0, op.call(*service, records)) << op.name;
    releaseEverything(*service);
    // The list is never cleared in this test, so one look at the end covers all operations and the
    // release calls together.
    EXPECT_TRUE(access->statements.empty());
}

// A batch needs both an array and a positive count. When either is lacking the call must refuse
// before it sends anything, and that includes the query for the highest Id and the numbering lock,
// as the raw statement list is checked here and not rowStatements.
TEST(StowbaseLayoutRecording, BatchesWithoutRecordsAreRefusedUnsent)
{
    RecordingDataAccess* access = nullptr;
    auto service = StowbaseTestAccess::make(&access, true);
    Stowbase& s = *service;
    Records r;
    // Each batch with the given array (or null) and count; the answer as in Operation.
    const struct {
        const char* name;
        Kind kind;
        // The entries capture s and r by reference and run on the service and records of this
        // test. In "z ? nullptr : r.maps" the result has the record pointer type even when it is
        // null, so the compiler still picks the intended overload, for example DeleteEMapItemInfo
        // by maps rather than by items.
        std::function<long(bool nullArray, int count)> call;
    } batches[] = {
        {"InsertViewItemInfo", Kind::Number, [&](bool z, int n) { return s.InsertViewItemInfo(z ? nullptr : r.contents, n); }},
        {"DeleteViewItemInfo", Kind::Number, [&](bool z, int n) { return s.DeleteViewItemInfo(z ? nullptr : r.contents, n); }},
        {"QueryViewItemInfo", Kind::Pointer, [&](bool z, int n) { return pointer(s.QueryViewItemInfo(z ? nullptr : r.cells, n)); }},
        {"InsertViewItem", Kind::Number, [&](bool z, int n) { return s.InsertViewItem(z ? nullptr : r.cells, n); }},
        {"DeleteViewItem", Kind::Number, [&](bool z, int n) { return s.DeleteViewItem(z ? nullptr : r.cells, n); }},
        {"InsertViewInfo", Kind::Number, [&](bool z, int n) { return s.InsertViewInfo(z ? nullptr : r.views, n); }},
        {"DeleteViewInfo", Kind::Number, [&](bool z, int n) { return s.DeleteViewInfo(z ? nullptr : r.views, n); }},
        {"InsertGroupInfo", Kind::Number, [&](bool z, int n) { return s.InsertGroupInfo(z ? nullptr : r.groups, n); }},
        {"DeleteGroupInfo", Kind::Number, [&](bool z, int n) { return s.DeleteGroupInfo(z ? nullptr : r.groups, n); }},
        {"InsertViewGroupInfo", Kind::Number, [&](bool z, int n) { return s.InsertViewGroupInfo(z ? nullptr : r.viewGroups, n); }},
        {"InsertCarousel", Kind::Number, [&](bool z, int n) { return s.InsertCarousel(z ? nullptr : r.carousels, n); }},
        {"DeleteCarousel", Kind::Number, [&](bool z, int n) { return s.DeleteCarousel(z ? nullptr : r.carousels, n); }},
        {"QueryCarousel", Kind::Pointer, [&](bool z, int n) { return pointer(s.QueryCarousel(z ? nullptr : r.contents, n)); }},
        {"InsertEMapInfo", Kind::Number, [&](bool z, int n) { return s.InsertEMapInfo(z ? nullptr : r.maps, n); }},
        {"UpdateEMapInfo", Kind::Number, [&](bool z, int n) { return s.UpdateEMapInfo(z ? nullptr : r.maps, n); }},
        {"DeleteEMapInfo", Kind::Number, [&](bool z, int n) { return s.DeleteEMapInfo(z ? nullptr : r.maps, n); }},
        {"QueryEMapInfo", Kind::Pointer, [&](bool z, int n) { return pointer(s.QueryEMapInfo(z ? nullptr : r.maps, n, true)); }},
        {"InsertEMapItemInfo", Kind::Number, [&](bool z, int n) { return s.InsertEMapItemInfo(z ? nullptr : r.items, n); }},
        {"UpdateEMapItemInfo", Kind::Number, [&](bool z, int n) { return s.UpdateEMapItemInfo(z ? nullptr : r.items, n); }},
        {"DeleteEMapItemInfo maps", Kind::Number, [&](bool z, int n) { return s.DeleteEMapItemInfo(z ? nullptr : r.maps, n); }},
        {"DeleteEMapItemInfo", Kind::Number, [&](bool z, int n) { return s.DeleteEMapItemInfo(z ? nullptr : r.items, n); }},
        {"QueryEMapItemInfo", Kind::Pointer, [&](bool z, int n) { return pointer(s.QueryEMapItemInfo(z ? nullptr : r.maps, n)); }},
        {"InsertNodeInfo", Kind::Number, [&](bool z, int n) { return s.InsertNodeInfo(z ? nullptr : r.nodes, n); }},
        {"UpdateNodeInfo", Kind::Number, [&](bool z, int n) { return s.UpdateNodeInfo(z ? nullptr : r.nodes, n); }},
        {"DeleteNodeInfo", Kind::Number, [&](bool z, int n) { return s.DeleteNodeInfo(z ? nullptr : r.nodes, n); }},
        {"InsertNodeElement", Kind::Number, [&](bool z, int n) { return s.InsertNodeElement(z ? nullptr : r.elements, n); }},
        {"UpdateNodeElement", Kind::Number, [&](bool z, int n) { return s.UpdateNodeElement(z ? nullptr : r.elements, n); }},
        {"DeleteNodeElement nodes", Kind::Number, [&](bool z, int n) { return s.DeleteNodeElement(z ? nullptr : r.nodes, n); }},
        {"DeleteNodeElement", Kind::Number, [&](bool z, int n) { return s.DeleteNodeElement(z ? nullptr : r.elements, n); }},
    };
    // The first two shapes give a real array with nothing to read from it, the last two a null
    // array whose count claims records, where reading the first one would dereference null.
    const struct {
        bool nullArray;
        int count;
    } shapes[] = {{false, 0}, {false, -1}, {true, 1}, {true, 3}};
    for (const auto& b : batches) {
        for (const auto& shape : shapes) {
            access->statements.clear();
            // The count in the failure message is enough to identify the shape, because 0 and -1
            // occur only with an array and 1 and 3 only without one.
            EXPECT_EQ(b.kind == Kind::Number ? -1 : 0, b.call(shape.nullArray, shape.count))
                << b.name << " count " << shape.count;
            EXPECT_TRUE(access->statements.empty()) << b.name << " count " << shape.count;
        }
    }

    // The node queries read every row without a count, and refuse a count
    // without an array.
    access->statements.clear();
    // The answers of these three calls are not looked at: the double fails every query, so null
    // would say nothing about whether the call was accepted. The recorded statements tell that
    // instead.
    s.QueryNodeInfo(nullptr, 0);
    s.QueryNodeElement(r.elements, -2);
    // QueryNodeElement takes either nodes or elements, so a bare null would be ambiguous; the cast
    // names the overload under test.
    s.QueryNodeElement(static_cast<const T_NodeParam*>(nullptr), 0);
    // Null alone does not prove a refusal, since a query that is sent to the double gives null as
    // well. The statement count below settles it.
    EXPECT_EQ(nullptr, s.QueryNodeInfo(nullptr, 2));
    EXPECT_EQ(nullptr, s.QueryNodeElement(static_cast<const T_NodeElementParam*>(nullptr), 1));
    // One statement for each of the first three queries and none for the two refused ones. Fatal,
    // because the lines below index the list up to 2.
    ASSERT_EQ(3u, access->statements.size());
    EXPECT_EQ("select NodeGuid, ParentNodeGuid, ServerGuid, NodeName, NodeType from nodeinfo order by NodeName",
              access->statements[0]);
    // Without a where clause the query reads every row, both for a negative count with an array
    // and for a zero count with a null one.
    EXPECT_EQ(std::string::npos, access->statements[1].find("where"));
    EXPECT_EQ(std::string::npos, access->statements[2].find("where"));
}

// Here the arrays and counts are valid, but no record qualifies, because of its edit state or its
// empty key. A statement with an empty value list or an empty condition must not go out in that
// case.
TEST(StowbaseLayoutRecording, NothingToDoSendsNoEmptyStatement)
{
    RecordingDataAccess* access = nullptr;
    auto service = StowbaseTestAccess::make(&access, true);
    Stowbase& s = *service;
    // Neither map is new, so an insert finds nothing. The first is changed and keyed; the second
    // is in the deleted state but has an empty key, so a delete finds nothing either.
    T_EMapInfo changedMap[2];
    changedMap[0].MapGuid = "m";
    changedMap[0].EditState = 1;
    changedMap[1].EditState = 2;  // deleted, but without a key
    T_EMapItemInfo changedItem[1];
    changedItem[0].Guid = "i";
    changedItem[0].EditState = 1;
    // New records have empty keys, which makes both of these batches keyless without any further
    // setup.
    T_NodeParam keylessNodes[2];
    T_NodeElementParam keylessElements[2];
    // The answers differ between tables and are part of what is checked: with nothing to write,
    // the map insert and replace give 0, the item insert and replace -1. Both inserts still send
    // the query for the highest Id. The item replace sets the state to 0 for its own call and then
    // back to 1, so the other cases do not depend on their order. The content delete is the
    // exception to refusing empty keys: it is sent with '' and hands on the 1 of the double.
    const struct {
        const char* name;
        std::function<int()> call;
        int result;
        std::vector<std::string> sent;
    } cases[] = {
        {"map insert without a new map", [&] { return s.InsertEMapInfo(changedMap, 2); }, 0, {"select max(Id) as Id from mapinfo"}},
        {"item insert without a new item", [&] { return s.InsertEMapItemInfo(changedItem, 1); }, -1, {"select max(Id) as Id from mapitemparam"}},
        {"map replace without a changed map", [&] { return s.UpdateEMapInfo(&changedMap[1], 1); }, 0, {}},
        {"item replace without a changed item", [&] { changedItem[0].EditState = 0; int v = s.UpdateEMapItemInfo(changedItem, 1); changedItem[0].EditState = 1; return v; }, -1, {}},
        {"map delete without a keyed deleted map", [&] { return s.DeleteEMapInfo(changedMap, 2); }, -1, {}},
        {"item delete of maps without one", [&] { return s.DeleteEMapItemInfo(changedMap, 2); }, -1, {}},
        {"item delete without a deleted item", [&] { return s.DeleteEMapItemInfo(changedItem, 1); }, -1, {}},
        {"node delete without keys", [&] { return s.DeleteNodeInfo(keylessNodes, 2); }, -1, {}},
        {"element delete of keyless nodes", [&] { return s.DeleteNodeElement(keylessNodes, 2); }, -1, {}},
        {"element delete without keys", [&] { return s.DeleteNodeElement(keylessElements, 2); }, -1, {}},
        {"view group delete without keys", [&] { return s.DeleteViewGroupInfo("", ""); }, -1, {}},
        {"group delete without a key", [&] { return s.DeleteGroupInfo(std::string()); }, -1, {}},
        {"view delete without a key", [&] { return s.DeleteViewInfo(std::string()); }, -1, {}},
        {"cell delete without a key", [&] { return s.DeleteViewItem(std::string()); }, -1, {}},
        {"carousel delete without a key", [&] { return s.DeleteCarousel(std::string()); }, -1, {}},
        {"content delete of the keyless cell", [&] { return s.DeleteViewItemInfo(std::string()); }, 1, {"delete from viewiteminfo where ViewItemGuid = ''"}},
    };
    for (const auto& c : cases) {
        access->statements.clear();
        EXPECT_EQ(c.result, c.call()) << c.name;
        // Comparing whole vectors checks number, order and full text at once. Lock statements are
        // left out by rowStatements and so need not be listed in a case.
        EXPECT_EQ(c.sent, access->rowStatements()) << c.name;
    }
}

// Compares complete statements, where the table-driven test only looks for fragments: escaping,
// column order, numbering and the update list are fixed here, and a changed column needs its
// expected text changed too.
TEST(StowbaseLayoutRecording, StatementTexts)
{
    RecordingDataAccess* access = nullptr;
    auto service = StowbaseTestAccess::make(&access, true);
    Stowbase& s = *service;
    T_ViewItem cells[2];
    // Between them the two cells cover a quote, a backslash, a negative number and the largest
    // 32-bit int. The literal "b\\2" is the text b\2, which must reach the server as b\\2 and is
    // therefore written with four backslashes in the expected string.
    cells[0].Guid = "a'1";
    cells[0].ViewInfoGuid = "v";
    cells[0].ItemNumber = -3;
    cells[1].Guid = "b\\2";
    cells[1].ViewInfoGuid = "v";
    cells[1].ViewItemType = 2147483647;
    ASSERT_EQ(0, s.InsertViewItem(cells, 2));
    auto sent = access->rowStatements();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("select max(Id) as Id from viewitem", sent[0]);
    EXPECT_EQ("insert into viewitem (Guid, ViewInfoGuid, DisplayName, ItemNumber, ViewItemType, Id) values "
              "('a\\'1', 'v', '', -3, 0, 1),('b\\\\2', 'v', '', 0, 2147483647, 2);",
              sent[1])
        << "a failed Id query numbers from 1";

    access->statements.clear();
    T_NodeElementParam element;
    element.Guid = "e";
    // Three different values, so that exchanged columns would show. The record has VenderType
    // before DeviceType but the statement has them the other way round, hence 1, 2, 7 in the
    // expected text and not 1, 7, 2.
    element.StreamType = 1;
    element.VenderType = 7;
    element.DeviceType = 2;
    ASSERT_EQ(0, s.UpdateNodeElement(&element, 1));
    // Read from the raw list: the replace must be the very first statement, with no lock or Id
    // query ahead of it. If nothing was sent, at() throws instead of reading past the end.
    EXPECT_EQ("replace into nodeelement (Guid, UserGuid, NodeGuid, DeviceGuid, ChannelGuid, DisplayName, StreamType, "
              "DeviceType, VenderType) values ('e', '', '', '', '', '', 1, 2, 7);",
              access->statements.at(0));

    access->statements.clear();
    T_EMapItemInfo items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].Guid = "i" + std::to_string(i);
        // The states become 1, 0, 1, so the replace has to step over a record in the middle of the
        // array.
        items[i].EditState = i == 1 ? 0 : 1;
    }
    ASSERT_EQ(0, s.UpdateEMapItemInfo(items, 3));
    sent = access->rowStatements();
    ASSERT_EQ(2u, sent.size());
    // The records i0 and i2 get the Ids 1 and 2: numbers go to the records taken, not to array
    // positions, so the skipped i1 leaves no gap. The update list names neither Guid nor Id, so a
    // row that is already there keeps both and only its other columns change.
    EXPECT_EQ("insert into mapitemparam (Guid, MapInfoGuid, MapItemGuid, MapItemType, DisplayName, Discription, "
              "MapItemPos_X, MapItemPos_Y, Id) values ('i0', '', '', 0, '', '', '', '', 1),('i2', '', '', 0, '', '', "
              "'', '', 2) on duplicate key update MapInfoGuid = values(MapInfoGuid), MapItemGuid = "
              "values(MapItemGuid), MapItemType = values(MapItemType), DisplayName = values(DisplayName), Discription = "
              "values(Discription), MapItemPos_X = values(MapItemPos_X), MapItemPos_Y = values(MapItemPos_Y);",
              sent[1]);

    // The capture must begin before the insert, since the single-record insert prints its
    // statement on standard output and that output is what is compared, down to the final newline.
    testing::internal::CaptureStdout();
    T_CarouselInfo entry;
    entry.Guid = "c";
    ASSERT_EQ(0, s.InsertCarousel(entry));
    EXPECT_EQ("CarouselDao::InsertCarouselImp------------insert into carousel (Guid, ItemInfoGuid, ChannelGuid, ShowTime, "
              "nIndex, DisplayName, VideoStreamType) values ('c', '', '', 0, 0, '', 0);\n",
              testing::internal::GetCapturedStdout());
    // Reading the captured text ended the first capture, so the batch call needs one of its own.
    // Inserting the same entry twice is no conflict, as the double stores no rows.
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, s.InsertCarousel(&entry, 1));
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "the batch insert prints nothing";
}

// Records made without any assignment must not hold indeterminate numbers, since their fields go
// straight into statement texts.
TEST(StowbaseLayoutRecording, NewRecordsHoldZerosAndEmptyTexts)
{
    T_EMapInfo map;
    // State 0 means new, so a record that is filled in without touching EditState is taken by the
    // batch insert and passed over by replace and delete.
    EXPECT_EQ(0, map.EditState);
    EXPECT_EQ(0u, map.LastTime);
    EXPECT_EQ(0, map.Customize_Image_Type);
    EXPECT_EQ("", map.Reserved);
    T_EMapItemInfo item;
    EXPECT_EQ(0, item.EditState);
    T_NodeParam node;
    EXPECT_EQ(0, node.Reserved1 + node.Reserved2 + node.NodeType);
    T_NodeElementParam element;
    EXPECT_EQ(0, element.Reserved + element.StreamType + element.VenderType + element.DeviceType);
    T_ViewGroupInfo group;
    EXPECT_EQ(0u, group.LastModifiedTime);
    EXPECT_EQ("", group.LastModifiedUser);
}

}  // namespace
