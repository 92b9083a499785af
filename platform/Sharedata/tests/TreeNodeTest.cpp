// The tree edits the client logic relies on, as one table of operations
// over a small view-group tree and a device tree.
#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a small tree (view group, group, two views, one carousel item) and runs each edit of the
// node class against a fresh copy of it, so no row sees another's changes. Nodes are created from
// records first and linked afterwards; from then on the root stands for the whole tree, and
// releasing it in the destructor releases what still hangs below. A row that detaches a node
// therefore has to release it itself or leave it to the ReleaseRetiredNodes call after the row.
// Device lookup has its own test with a separate two-device tree.
struct Tree {
    CTreeNodeInfo* root = CTreeNodeInfo::CreateNode(0, nullptr, 0);
    CTreeNodeInfo* viewGroup = nullptr;
    CTreeNodeInfo* group = nullptr;
    CTreeNodeInfo* viewA = nullptr;
    CTreeNodeInfo* viewB = nullptr;
    CTreeNodeInfo* item = nullptr;
    // Kept as a member so that a row can compare this storage with the pointer inside the node and
    // see that the entries were copied.
    std::vector<__tagQdCarouselItem> carousel = std::vector<__tagQdCarouselItem>(2);

    Tree()
    {
        __tagQdViewGroupInfo info;
        qd::zeroFill(info);
        qd::writeText(info.guid, "vg-1");
        info.viewGroupType = QD_VIEW_GROUP_PRIVATE;
        viewGroup = CTreeNodeInfo::CreateNode(TreeNodeType_ViewGroup, &info, 1);
        QD_GROUP_RECORD g;
        qd::zeroFill(g);
        qd::writeText(g.guid, "group-1");
        qd::writeText(g.name, "Default");
        group = CTreeNodeInfo::CreateNode(TreeNodeType_Group, &g, 1);
        viewA = view("view-a", "Lobby 2x2");
        viewB = view("view-b", "Parking");
        QD_VIEW_ITEM_RECORD cell;
        qd::zeroFill(cell);
        qd::writeText(cell.guid, "item-1");
        qd::writeText(cell.contentGuid, "content-1");
        qd::zeroFill(carousel[0]);
        qd::zeroFill(carousel[1]);
        carousel[0].ShowTime = 10;
        carousel[1].ShowTime = 20;
        cell.carouselItems = carousel.data();
        cell.carouselCount = 2;
        item = CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &cell, 1);
        root->InsertChildNode(viewGroup);
        viewGroup->InsertChildNode(group);
        group->InsertChildNode(viewA);
        // The children must end up as view-a, view-b; several rows compare that exact order.
        group->AddChildNode(viewB);
        viewA->InsertChildNode(item);
    }
    ~Tree() { CTreeNodeInfo::ReleaseTreeNode(root); }

    // The returned node has no parent yet, so the caller must insert it somewhere or release it.
    static CTreeNodeInfo* view(const char* guid, const char* name)
    {
        QD_VIEW_RECORD v;
        qd::zeroFill(v);
        qd::writeText(v.guid, guid);
        qd::writeText(v.name, name);
        v.layoutType = QD_LAYOUT_2X2;
        return CTreeNodeInfo::CreateNode(TreeNodeType_View, &v, 1);
    }
};

// Turns nodes into guid strings so that a whole list, order included, can be compared in one
// expectation.
std::vector<std::string> guids(const std::vector<CTreeNodeInfo*>& nodes)
{
    std::vector<std::string> out;
    for (CTreeNodeInfo* node : nodes)
        out.push_back(node->GetGuid());
    return out;
}

} // namespace

TEST(TreeNode, Edits)
{
    struct Row {
        const char* name;
        std::function<void(Tree&)> check;
    };
    const std::vector<Row> rows = {
        {"records are the node's own copies and typed",
         [](Tree& t) {
             // A getter answers only for the record type its node was made with and gives null for
             // the others, so callers can use it as a type test.
             EXPECT_NE(nullptr, t.viewA->GetViewInfo());
             EXPECT_EQ(nullptr, t.viewA->GetViewItem());
             EXPECT_EQ(nullptr, t.viewA->GetChannelParam());
             qd::writeText(t.viewA->GetViewInfo()->name, "Renamed");
             EXPECT_EQ("Renamed", qd::readText(t.viewA->GetViewInfo()->name));
             // A different address with the same value (20 in the second entry) shows that the
             // array behind the record was copied, not just its pointer.
             EXPECT_NE(t.carousel.data(), t.item->GetViewItem()->carouselItems);
             EXPECT_EQ(20, t.item->GetViewItem()->carouselItems[1].ShowTime);
         }},
        {"no record, unknown type, missing record",
         [](Tree&) {
             // With a count of 0 the node is made without a record, and GetGuid still gives an
             // empty string rather than null. No tree holds this node, so the smart pointer has to
             // free it.
             std::unique_ptr<CTreeNodeInfo> summary(CTreeNodeInfo::CreateNode(TreeNodeType_Carousel, nullptr, 0));
             ASSERT_NE(nullptr, summary);
             EXPECT_EQ(nullptr, summary->GetViewItem());
             EXPECT_STREQ("", summary->GetGuid());
             EXPECT_EQ(nullptr, CTreeNodeInfo::CreateNode(3, nullptr, 0));
             // A count of 1 promises a record, so null data is refused, unlike the count of 0
             // above.
             EXPECT_EQ(nullptr, CTreeNodeInfo::CreateNode(TreeNodeType_View, nullptr, 1));
         }},
        {"navigation and the view-group type from below",
         [](Tree& t) {
             EXPECT_EQ(nullptr, t.root->GetParentNode());
             EXPECT_EQ(t.viewA, t.item->GetParentNode());
             EXPECT_EQ((std::vector<std::string>{"view-a", "view-b"}), guids(t.group->GetChildrenNode()));
             EXPECT_EQ(2, t.group->GetChildrenCount());
             // The type comes from the view-group record three steps up (view, group, view group).
             // The root has no such node above it, hence -1.
             EXPECT_EQ(QD_VIEW_GROUP_PRIVATE, t.item->GetNodeViewGroupType());
             EXPECT_EQ(-1, t.root->GetNodeViewGroupType());
         }},
        {"a node cannot go below itself; moving re-parents",
         [](Tree& t) {
             // The view group is an ancestor of the item, so accepting it as a child would close a
             // loop in the tree.
             EXPECT_FALSE(t.item->InsertChildNode(t.viewGroup));
             EXPECT_FALSE(t.viewA->InsertChildNode(t.viewA));
             // No prior removal is needed: inserting takes the node from its old parent, so it
             // never hangs in two places.
             EXPECT_TRUE(t.viewB->InsertChildNode(t.item));
             EXPECT_EQ(0, t.viewA->GetChildrenCount());
             EXPECT_EQ(t.viewB, t.item->GetParentNode());
         }},
        {"remove detaches, release takes out and frees",
         [](Tree& t) {
             // Only direct children can be removed; viewA is a grandchild of the view group.
             EXPECT_FALSE(t.viewGroup->RemoveChildNode(t.viewA));
             EXPECT_TRUE(t.group->RemoveChildNode(t.viewB));
             EXPECT_EQ(nullptr, t.viewB->GetParentNode());
             // Once removed, viewB is out of the destructor's reach and must be released here.
             // viewA is still attached, so its release must also unlink it, or the destructor
             // would meet a freed node.
             CTreeNodeInfo::ReleaseTreeNode(t.viewB);
             CTreeNodeInfo::ReleaseTreeNode(t.viewA);
             EXPECT_EQ(0, t.group->GetChildrenCount());
         }},
        {"lists filter by name, keep tree order, leave deleted ones out",
         [](Tree& t) {
             EXPECT_EQ((std::vector<std::string>{"view-a", "view-b"}),
                       guids(CTreeNodeInfo::ViewTreeToViewList(t.root, nullptr, TreeNodeType_View)));
             // The filter ignores case and matches part of a name: "LOBBY" finds "Lobby 2x2". Null
             // and an empty string both mean no filter.
             EXPECT_EQ((std::vector<std::string>{"view-a"}),
                       guids(CTreeNodeInfo::ViewTreeToViewList(t.root, "LOBBY", TreeNodeType_View)));
             CTreeNodeInfo::SetNodeStatus(t.viewA, TreeNodeStatus_Deleted);
             EXPECT_EQ((std::vector<std::string>{"view-b"}),
                       guids(CTreeNodeInfo::ViewTreeToViewList(t.root, "", TreeNodeType_View)));
             // The item itself is not marked, but it sits below the deleted viewA, and a deleted
             // node hides its whole subtree.
             EXPECT_TRUE(CTreeNodeInfo::ViewTreeToViewList(t.root, "", TreeNodeType_ViewItem).empty());
         }},
        {"deep copies are independent",
         [](Tree& t) {
             std::unique_ptr<CTreeNodeInfo> copy(t.root->CopyTree());
             CTreeNodeInfo* copiedItem = CTreeNodeInfo::ViewTreeToViewList(copy.get(), "", TreeNodeType_ViewItem)[0];
             EXPECT_NE(t.item, copiedItem);
             EXPECT_NE(t.item->GetViewItem()->carouselItems, copiedItem->GetViewItem()->carouselItems);
             copiedItem->GetViewItem()->carouselItems[0].ShowTime = 99;
             EXPECT_EQ(10, t.item->GetViewItem()->carouselItems[0].ShowTime);
             EXPECT_EQ(nullptr, copy->GetParentNode());
         }},
        {"taking over a working copy keeps nodes, adds new, drops deleted and missing",
         [](Tree& t) {
             std::unique_ptr<CTreeNodeInfo> work(CTreeNodeInfo::CopyTreeNode(t.root));
             auto views = CTreeNodeInfo::ViewTreeToViewList(work.get(), "", TreeNodeType_View);
             qd::writeText(views[0]->GetViewInfo()->name, "Lobby 3x3");
             CTreeNodeInfo::SetNodeStatus(views[1], TreeNodeStatus_Deleted);
             views[0]->GetParentNode()->InsertChildNode(Tree::view("view-c", "New"));
             // Nodes are paired with those of the working copy: view-a keeps its object and takes
             // the new name, view-b is marked deleted and drops out, view-c is added. Pointers to
             // surviving nodes stay valid across the call.
             t.root->CopyTreeToTree(work.get());
             EXPECT_EQ((std::vector<std::string>{"view-a", "view-c"}), guids(t.group->GetChildrenNode()));
             EXPECT_EQ(t.viewA, t.group->GetChildrenNode()[0]) << "the node stayed the same object";
             EXPECT_EQ("Lobby 3x3", qd::readText(t.viewA->GetViewInfo()->name));
             EXPECT_EQ(nullptr, t.viewB->GetParentNode()) << "dropped, still alive until the log-out";
             EXPECT_EQ(1, t.viewA->GetChildrenCount());
         }},
        {"nodes marked deleted leave on demand",
         [](Tree& t) {
             CTreeNodeInfo::SetNodeStatus(t.item, TreeNodeStatus_Deleted);
             // Called on the view group although the marked item lies three levels down, so the
             // whole subtree is searched, not just the direct children.
             t.viewGroup->DropDeletedNodes();
             EXPECT_EQ(0, t.viewA->GetChildrenCount());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree;
        row.check(tree);
        // Called after each row so that nodes dropped from a tree do not pile up over the rows.
        CTreeNodeInfo::ReleaseRetiredNodes();
    }
}

// Looks up devices with probes that differ from the stored ones in one respect at a time. Ordinary
// types are matched by address and port, the cloud types by the serial held in the mac field.
TEST(TreeNode, FindDeviceMatchesAddressAndPortOrTheCloudSerial)
{
    std::unique_ptr<CTreeNodeInfo> root(CTreeNodeInfo::CreateNode(0, nullptr, 0));
    auto device = [](int type, const char* address, int port, const char* mac) {
        __tagQdDeviceParam d;
        qd::zeroFill(d);
        d.vendor = QD_VENDER_QUENDRA;
        d.deviceType = static_cast<__enumQdDeviceType>(type);
        qd::writeText(d.address, address);
        d.port = port;
        qd::writeText(d.mac, mac);
        return d;
    };
    __tagQdDeviceParam camera = device(201, "10.0.0.5", 6789, "");
    __tagQdDeviceParam cloud = device(108, "", 0, "SN-ABC123");
    CTreeNodeInfo* cameraNode = CTreeNodeInfo::CreateNode(TreeNodeType_Device, &camera, 1);
    CTreeNodeInfo* cloudNode = CTreeNodeInfo::CreateNode(TreeNodeType_Device, &cloud, 1);
    root->InsertChildNode(cameraNode);
    root->InsertChildNode(cloudNode);
    struct Row {
        __tagQdDeviceParam probe;
        CTreeNodeInfo* expected;
    };
    const std::vector<Row> rows = {
        {device(102, "10.0.0.5", 6789, ""), cameraNode},  {device(201, "10.0.0.5", 6790, ""), nullptr},
        {device(201, "10.0.0.50", 6789, ""), nullptr},    {device(110, "", 0, "sn-abc123"), cloudNode},
        {device(108, "10.0.0.5", 6789, "OTHER"), nullptr}, {device(201, "", 0, ""), nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, root->FindDevice(&row.probe)) << qd::readText(row.probe.address) << " " << qd::readText(row.probe.mac);
    CTreeNodeInfo::SetNodeStatus(cameraNode, TreeNodeStatus_Deleted);
    // The same probe found the camera in the loop above; the deleted mark alone hides the node,
    // which is still in the tree.
    EXPECT_EQ(nullptr, root->FindDevice(&rows[0].probe));
}
