// The generic tree and lock classes, and the drag helper that turns a
// dragged node address back into a node.
#include "Locker.h"
#include "SummaryListModel.h"
#include "TreeBase.h"
#include "TreeNodeDrag.h"

#include <QMimeData>
#include <QObject>

#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Counts the nodes alive and the order they go in.
struct CountedNode : TreeNodeBase {
    // The destructor below fills the caller's vector through this reference, so the vector has to
    // outlive the node. The counter is static and shared by all nodes; each destructor takes back
    // the one added here.
    CountedNode(int id, std::vector<int>& gone) : id(id), gone(gone) { ++alive; }
    ~CountedNode() override
    {
        // This body runs before the base destructor, so the count is what the node still holds
        // when its turn comes. A parent deleted ahead of its children would show a number above 0
        // here.
        EXPECT_EQ(0, childCount()) << "children go before their parent";
        gone.push_back(id);
        --alive;
    }
    int id;
    std::vector<int>& gone;
    static int alive;
};
int CountedNode::alive = 0;

} // namespace

TEST(TreeBase, DeletesSubtreesChildrenFirst)
{
    // Declared outside the inner block so that it outlives the tree and whatever nodes the tree
    // may still delete.
    std::vector<int> gone;
    {
        TreeBase tree;
        auto* root = new CountedNode(0, gone);
        auto* middle = new CountedNode(1, gone);
        auto* leafA = new CountedNode(2, gone);
        auto* leafB = new CountedNode(3, gone);
        auto* other = new CountedNode(4, gone);
        tree.setRoot(root);
        root->addChild(middle);
        root->addChild(other);
        middle->addChild(leafA);
        middle->addChild(leafB);
        // A null child is ignored on both adding and removing, so the count stays at the two real
        // children.
        root->addChild(nullptr);
        root->removeChild(nullptr);
        EXPECT_EQ(2, root->childCount());

        // Deleting the middle node takes its leaves first, in the order they were added, which
        // gives 2, 3, 1. It also unhooks the node from root, whose only child is then node 4.
        tree.deleteNode(middle);
        EXPECT_EQ((std::vector<int>{2, 3, 1}), gone);
        EXPECT_EQ(root, tree.root());
        ASSERT_EQ(1, root->childCount());
        EXPECT_EQ(other, root->childs().front());

        // Deleting the root must also clear the tree's root pointer, or the tree's destructor
        // would reach for a node already gone.
        tree.deleteNode(root);
        EXPECT_EQ(nullptr, tree.root());
        EXPECT_EQ(0, CountedNode::alive);
    }
    TreeBase empty; // a tree without a root is destroyed without harm
}

TEST(TreeBase, RemoveTakesEveryOccurrence)
{
    TreeNodeBase parent;
    TreeNodeBase child;
    // The same child is listed twice, and a single removal takes out both entries and clears the
    // child's parent.
    parent.addChild(&child);
    parent.addChild(&child);
    parent.removeChild(&child);
    EXPECT_EQ(0, parent.childCount());
    EXPECT_EQ(nullptr, child.parent());
}

TEST(Locker, UnlocksAtTheEndOfItsScope)
{
    LockableObject object;
    {
        Locker locker(&object);
    }
    object.lock(); // free again: a non-recursive mutex would hang here otherwise
    object.unlock();
    Locker none(nullptr);
}

TEST(TreeNodeDrag, OnlyNodesOfCurrentTrees)
{
    std::unique_ptr<CTreeNodeInfo, void (*)(CTreeNodeInfo*)> root(CTreeNodeInfo::CreateNode(0, nullptr, 0),
                                                                 &CTreeNodeInfo::ReleaseTreeNode);
    __tagQdChannelParam record;
    qd::zeroFill(record);
    qd::writeText(record.guid, "ch-1");
    CTreeNodeInfo* channel = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &record, 1);
    root->InsertChildNode(channel);
    // Same type and same record as the channel node, but not inserted under any root, so only its
    // place outside the trees can tell the two apart.
    std::unique_ptr<CTreeNodeInfo, void (*)(CTreeNodeInfo*)> stray(CTreeNodeInfo::CreateNode(TreeNodeType_Channel,
                                                                                            &record, 1),
                                                                  &CTreeNodeInfo::ReleaseTreeNode);
    SummaryListModel list;
    QObject source; // stands for the dragging view of this process
    std::unique_ptr<QMimeData> drag(TreeNodeDrag::makeMimeData(channel));
    // The payload is the node's address as decimal text, which has meaning only inside the process
    // that wrote it.
    EXPECT_EQ(QByteArray::number(reinterpret_cast<qlonglong>(channel)), drag->data(QStringLiteral("pointer/CTreeNodeInfo")));

    // The list model has no common root here, so each of its nodes joins the search as a root of
    // its own.
    std::vector<CTreeNodeInfo*> roots{root.get()};
    roots.insert(roots.end(), list.nodes().begin(), list.nodes().end());
    EXPECT_EQ(channel, TreeNodeDrag::nodeFromDrop(drag.get(), &source, roots));
    EXPECT_EQ(nullptr, TreeNodeDrag::nodeFromDrop(drag.get(), nullptr, roots)) << "a drag from another program";
    std::unique_ptr<QMimeData> listDrag(list.mimeData({list.index(1)}));
    EXPECT_EQ(list.nodes()[1], TreeNodeDrag::nodeFromDrop(listDrag.get(), &source, roots));

    struct Bad {
        const char* why;
        QByteArray text;
    };
    // Each text must give null. The first two are addresses of live objects, so a plausible number
    // is not enough: it has to equal the address of a node reachable from the roots. The overlong
    // one has more than the 19 digits a 64-bit signed number can hold.
    const Bad bad[] = {
        {"a node outside the trees", QByteArray::number(reinterpret_cast<qlonglong>(stray.get()))},
        {"an address that is no node", QByteArray::number(reinterpret_cast<qlonglong>(&record))},
        {"not a number", "12ab"},
        {"empty", ""},
        {"zero", "0"},
        {"overlong", "99999999999999999999999"},
    };
    for (const Bad& b : bad) {
        QMimeData data;
        data.setData(QStringLiteral("pointer/CTreeNodeInfo"), b.text);
        EXPECT_EQ(nullptr, TreeNodeDrag::nodeFromDrop(&data, &source, roots)) << b.why;
    }
    // The text is a valid node address, but it is stored under another format and is therefore not
    // looked at.
    QMimeData otherFormat;
    otherFormat.setData(QStringLiteral("text/plain"), drag->data(QStringLiteral("pointer/CTreeNodeInfo")));
    EXPECT_EQ(nullptr, TreeNodeDrag::nodeFromDrop(&otherFormat, &source, roots));
}
