// The same rows, one of every kind of node, through each of the six node
// models: what each answers for every role, its flags and its drag.
#include "ClientContent.h"
#include "SummaryListModel.h"
#include "SummaryModel.h"
#include "VideoListModel.h"
#include "VideoModel.h"
#include "ViewGroupListModel.h"
#include "ViewGroupModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Builds one tree with a node of each kind the table names, gives it to five of the six item
// models and compares what all six answer with the table. The fixture's constructor makes the
// nodes and files a label under each node's address; collect then walks a model and files its
// indexes under those labels. The test joins the two by model name and label. The models are
// locals of the test body, so they are gone before the fixture's destructor releases the nodes
// that their indexes point at.
constexpr Qt::ItemFlags kNone = Qt::NoItemFlags;
constexpr Qt::ItemFlags kEnabled = Qt::ItemIsEnabled;
constexpr Qt::ItemFlags kDragged = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
// Editable without being selectable: the group row takes a new name in place but cannot be picked,
// while kPicked lets the view row do both. Neither has the drag flag, which only kDragged carries.
constexpr Qt::ItemFlags kRenamed = Qt::ItemIsEditable | Qt::ItemIsEnabled;
constexpr Qt::ItemFlags kPicked = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

// One expected row. The model and node names together are the key, so a pair may stand in the
// table once only. An empty name with kNone still describes a row the model lists; it just answers
// nothing for it.
struct Answer {
    const char* model;
    const char* node;
    const char* name;
    const char* icon; // in the skin's Logic folder; null for none
    Qt::ItemFlags flags;
};

// The table has to match both ways: an entry without a row fails the lookup, and a row without an
// entry upsets the count. VideoListModel has two entries, so it must show just the two cameras out
// of the fourteen labelled nodes. The summary tree lists the view nodes too, under the name
// "Error!", and lets them be dragged.
const Answer kAnswers[] = {
    {"SummaryModel", "server", "Main server", "tree-folder.png", kEnabled},
    {"SummaryModel", "device", "Device 0", "tree-folder.png", kEnabled},
    {"SummaryModel", "camera", "Cam 0", "expander-video.png", kDragged},
    {"SummaryModel", "offline camera", "Cam 1", "expander-video-offline.png", kDragged},
    {"SummaryModel", "html page", "HTML Page", "expander-event.png", kDragged},
    {"SummaryModel", "image", "Image", "expander-event.png", kDragged},
    {"SummaryModel", "carousel", "Carousel", "expander-event.png", kDragged},
    {"SummaryModel", "e-map", "EMap", "expander-event.png", kDragged},
    {"SummaryModel", "hot spot", "Hotspot", "expander-event.png", kDragged},
    {"SummaryModel", "view item", "Error!", "expander-event.png", kDragged},
    {"SummaryModel", "shared", "Error!", "expander-event.png", kDragged},
    {"SummaryModel", "private", "Error!", "expander-event.png", kDragged},
    {"SummaryModel", "group", "Error!", "expander-event.png", kDragged},
    {"SummaryModel", "view", "Error!", "expander-event.png", kDragged},

    {"SummaryListModel", "html page", "HTML Page", "expander-event.png", kDragged},
    {"SummaryListModel", "image", "Image", "expander-event.png", kDragged},
    {"SummaryListModel", "carousel", "Carousel", "expander-event.png", kDragged},

    {"VideoModel", "server", "Main server", "server.png", kEnabled},
    {"VideoModel", "device", "Device 0", "device.png", kEnabled},
    {"VideoModel", "camera", "Cam 0", "expander-video.png", kDragged},
    {"VideoModel", "offline camera", "Cam 1", "expander-video-offline.png", kDragged},
    {"VideoModel", "html page", "", nullptr, kNone},
    {"VideoModel", "image", "", nullptr, kNone},
    {"VideoModel", "carousel", "", nullptr, kNone},
    {"VideoModel", "e-map", "", nullptr, kNone},
    {"VideoModel", "hot spot", "", nullptr, kNone},
    {"VideoModel", "view item", "", nullptr, kNone},
    {"VideoModel", "shared", "", nullptr, kNone},
    {"VideoModel", "private", "", nullptr, kNone},
    {"VideoModel", "group", "", nullptr, kNone},
    {"VideoModel", "view", "", nullptr, kNone},

    {"VideoListModel", "camera", "Cam 0", "expander-video.png", kDragged},
    {"VideoListModel", "offline camera", "Cam 1", "expander-video-offline.png", kDragged},

    {"ViewGroupModel", "server", "", nullptr, kNone},
    {"ViewGroupModel", "device", "", nullptr, kNone},
    {"ViewGroupModel", "camera", "", nullptr, kNone},
    {"ViewGroupModel", "offline camera", "", nullptr, kNone},
    {"ViewGroupModel", "html page", "", nullptr, kNone},
    {"ViewGroupModel", "image", "", nullptr, kNone},
    {"ViewGroupModel", "carousel", "", nullptr, kNone},
    {"ViewGroupModel", "e-map", "", nullptr, kNone},
    {"ViewGroupModel", "hot spot", "", nullptr, kNone},
    {"ViewGroupModel", "view item", "", nullptr, kNone},
    {"ViewGroupModel", "shared", "Shared", "tree-folder.png", kEnabled},
    {"ViewGroupModel", "private", "Private", "tree-folder.png", kEnabled},
    {"ViewGroupModel", "group", "Lobby", "tree-folder.png", kRenamed},
    {"ViewGroupModel", "view", "Lobby 1", "tree-item.png", kPicked},

    {"ViewGroupListModel", "view", "Lobby 1", "tree-item.png", kPicked},
};

// The picture as it is on disk, brought to the same pixel format as iconImage gives, because
// images of different formats do not compare as equal by their pixels alone.
QImage skinImage(const char* file)
{
    QImage image(QCoreApplication::applicationDirPath() + QStringLiteral("/skin/client/default/Logic/") +
                 QString::fromLatin1(file));
    // A missing file is reported here and the function goes on, since gtest's ASSERT macros return
    // without a value and cannot be used in a function that returns an image.
    EXPECT_FALSE(image.isNull()) << file << " is missing beside the test program";
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An icon gives a pixmap no larger than the size asked for, so a picture above 16 by 16 would come
// back scaled down and no longer equal its file.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Relies on each of the six models keeping the node's address in its indexes; the cast is not
// checked.
CTreeNodeInfo* nodeAt(const QModelIndex& index)
{
    return static_cast<CTreeNodeInfo*>(index.internalPointer());
}

// Nothing here ties the type to Record, so the caller must pair them rightly. The record may be a
// temporary that is gone at the end of the caller's statement, while the node lives on.
template <typename Record>
CTreeNodeInfo* made(int type, const Record& record)
{
    return CTreeNodeInfo::CreateNode(type, &record, 1);
}

// One node of every kind under a root of its own: a server with a device
// and an online and an offline camera; the additional items and a view
// item; a shared view group with the group "Lobby" and its view "Lobby 1",
// and an empty private one.
class NodeRows : public ::testing::Test {
protected:
    // The root gets no label because the models list what is below it. Were it ever shown as a
    // row, label would call it "unknown" and the count of rows would no longer fit the table.
    NodeRows() : m_root(CTreeNodeInfo::CreateNode(TreeNodeType_Group, nullptr, 0))
    {
        CTreeNodeInfo* server =
            add(m_root, made(TreeNodeType_Server, yqtest::server("srv-1", "Main server")), "server");
        CTreeNodeInfo* device =
            add(server, made(TreeNodeType_Device, yqtest::device("dev-0", "Device 0", "10.0.0.1", 2)), "device");
        add(device, made(TreeNodeType_Channel, yqtest::channel("ch-0", "dev-0", "Cam 0", 0)), "camera");
        // The extra last argument sets this camera apart from the first one; the table expects the
        // offline picture for it.
        add(device, made(TreeNodeType_Channel, yqtest::channel("ch-1", "dev-0", "Cam 1", 1, 1)), "offline camera");
        // These six kinds are made without a record, so names such as "HTML Page" or "Hotspot"
        // have to come from the kind of node and not from its data.
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_HtmlPage, nullptr, 0), "html page");
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_Image, nullptr, 0), "image");
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_Carousel, nullptr, 0), "carousel");
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_EMap, nullptr, 0), "e-map");
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_Hotspot, nullptr, 0), "hot spot");
        add(m_root, CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, nullptr, 0), "view item");
        CTreeNodeInfo* shared = add(m_root, viewGroup("vg-shared", QD_VIEW_GROUP_SHARED), "shared");
        add(m_root, viewGroup("vg-private", QD_VIEW_GROUP_PRIVATE), "private");
        QD_GROUP_RECORD group;
        // The record is a plain local structure, so it is cleared first; the fields not written
        // below would otherwise hold whatever was on the stack.
        qd::zeroFill(group);
        qd::writeText(group.guid, "g-lobby");
        qd::writeText(group.name, "Lobby");
        CTreeNodeInfo* lobby = add(shared, made(TreeNodeType_Group, group), "group");
        QD_VIEW_RECORD view;
        qd::zeroFill(view);
        qd::writeText(view.guid, "v-l1");
        qd::writeText(view.groupGuid, "g-lobby");
        qd::writeText(view.name, "Lobby 1");
        add(lobby, made(TreeNodeType_View, view), "view");
    }
    // The root is the only node released here, as the rest hang below it and the label map owns
    // nothing.
    ~NodeRows() override { CTreeNodeInfo::ReleaseTreeNode(m_root); }

    // Both view groups share one node type and differ in viewGroupType. No name is written to the
    // record, so the expected "Shared" and "Private" have to follow from that type.
    static CTreeNodeInfo* viewGroup(const char* guid, int type)
    {
        __tagQdViewGroupInfo info;
        qd::zeroFill(info);
        qd::writeText(info.guid, guid);
        info.viewGroupType = type;
        return made(TreeNodeType_ViewGroup, info);
    }

    // Returns the node so that the caller can hang children below it. Labels must differ from one
    // another, because collect uses them as keys and two nodes with the same label would merge
    // into one row.
    CTreeNodeInfo* add(CTreeNodeInfo* parent, CTreeNodeInfo* node, const char* label)
    {
        EXPECT_NE(nullptr, node) << label;
        parent->AddChildNode(node);
        m_labels[node] = label;
        return node;
    }

    // The row's label; the summary list's own nodes by their kind.
    std::string label(CTreeNodeInfo* node) const
    {
        // The address is tried first. The summary list is never given the fixture's tree, so its
        // nodes miss here and are told apart by type.
        auto it = m_labels.find(node);
        if (it != m_labels.end())
            return it->second;
        switch (node->GetTreeNodeType()) {
        case TreeNodeType_HtmlPage:
            return "html page";
        case TreeNodeType_Image:
            return "image";
        case TreeNodeType_Carousel:
            return "carousel";
        // No table entry bears this label, so a row of an unexpected kind shows up as a wrong
        // count at the end of the model's turn.
        default:
            return "unknown";
        }
    }

    // Every row of the model below parent, by label.
    void collect(const QAbstractItemModel& model, const QModelIndex& parent, std::map<std::string, QModelIndex>& rows)
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            QModelIndex index = model.index(row, 0, parent);
            rows[label(nodeAt(index))] = index;
            // Goes down depth first and stops where a row reports no children, so a flat list and
            // a deep tree are gathered by the same code.
            collect(model, index, rows);
        }
    }

    CTreeNodeInfo* m_root;
    std::map<CTreeNodeInfo*, std::string> m_labels;
};

TEST_F(NodeRows, EveryModelAnswersItsOwnRolesFlagsAndDrags)
{
    SummaryModel summary;
    summary.reSetSummaryTreeNode(m_root);
    // Takes no tree: its three rows are nodes of its own, which is why label has a second way to
    // name a node.
    SummaryListModel summaryList;
    VideoModel video;
    video.reSetDeviceTreeNode(m_root);
    VideoListModel videoList;
    videoList.reSetDeviceTreeNode(m_root);
    ViewGroupModel viewGroups;
    viewGroups.reSetViewGroupTreeNode(m_root);
    ViewGroupListModel viewGroupList;
    viewGroupList.reSetViewGroupTreeNode(m_root, false);

    struct Model {
        const char* name;
        QAbstractItemModel* model;
        bool dragsNodes; // else Qt's own item-data drag
    };
    const Model models[] = {{"SummaryModel", &summary, true},      {"SummaryListModel", &summaryList, true},
                            {"VideoModel", &video, true},          {"VideoListModel", &videoList, true},
                            {"ViewGroupModel", &viewGroups, false}, {"ViewGroupListModel", &viewGroupList, false}};
    for (const Model& m : models) {
        // Checks the model's structure as soon as it is made and ends the program at the first
        // breach, so the walk below starts from consistent indexes and parents.
        QAbstractItemModelTester tester(m.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::map<std::string, QModelIndex> rows;
        collect(*m.model, QModelIndex(), rows);
        size_t answered = 0;
        for (const Answer& answer : kAnswers) {
            if (std::string(answer.model) != m.name)
                continue;
            ++answered;
            SCOPED_TRACE(std::string(m.name) + ", " + answer.node);
            auto it = rows.find(answer.node);
            // Stops the whole test, the remaining models included, because the index behind a
            // missing row could not be used.
            ASSERT_NE(rows.end(), it) << "no such row";
            const QModelIndex index = it->second;
            EXPECT_EQ(QString::fromUtf8(answer.name), m.model->data(index, Qt::DisplayRole).toString());
            const QIcon icon = m.model->data(index, Qt::DecorationRole).value<QIcon>();
            if (answer.icon == nullptr)
                EXPECT_TRUE(icon.isNull());
            else
                EXPECT_EQ(skinImage(answer.icon), iconImage(icon));
            // The flags are joined as a plain int, 1 for left and 128 for vertically centred, so
            // 129 is expected for every row, even those with no name.
            EXPECT_EQ(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), m.model->data(index, Qt::TextAlignmentRole));
            EXPECT_FALSE(m.model->data(index, Qt::ToolTipRole).isValid());
            EXPECT_EQ(answer.flags, m.model->flags(index));
        }
        // Rows are counted by distinct label. For SummaryListModel three entries were answered, so
        // a fourth label among its rows fails here.
        EXPECT_EQ(answered, rows.size()) << m.name << " shows rows the table does not know";

        SCOPED_TRACE(m.name);
        EXPECT_FALSE(m.model->data(QModelIndex(), Qt::DisplayRole).isValid());
        EXPECT_EQ(kNone, m.model->flags(QModelIndex()));
        const QModelIndex first = m.model->index(0, 0);
        // A model with a single top row, such as the view list with only "Lobby 1", gives an
        // invalid second index, and the drag is then asked for one row.
        const QModelIndex second = m.model->index(1, 0);
        // The caller owns the mime data that a model returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(m.model->mimeData(second.isValid() ? QModelIndexList{first, second}
                                                                           : QModelIndexList{first}));
        ASSERT_NE(nullptr, mime);
        if (m.dragsNodes) {
            EXPECT_EQ(QStringList{QStringLiteral("pointer/CTreeNodeInfo")}, mime->formats());
            // Two rows are dragged but the data names only the first: its node's address written
            // as a decimal number, so 0x1000 would be "4096". The address has meaning only inside
            // this process and while the node lives.
            EXPECT_EQ(QByteArray::number(reinterpret_cast<qlonglong>(first.internalPointer())),
                      mime->data(QStringLiteral("pointer/CTreeNodeInfo")));
            EXPECT_EQ(nullptr, m.model->mimeData({}));
        } else {
            EXPECT_EQ(QStringList{QStringLiteral("application/x-qabstractitemmodeldatalist")}, mime->formats());
        }
    }

    // Asked for a node it never lists, the device list keeps its folder
    // for servers and devices where the tree shows their own pictures.
    CTreeNodeInfo* server = m_root->GetChildrenNode().front();
    // The server was the first child added to the root, so front() finds it. The same node goes to
    // both models to show that the picture depends on the model asked.
    EXPECT_EQ(skinImage("tree-folder.png"), iconImage(videoList.getIcon(server)));
    EXPECT_EQ(skinImage("server.png"), iconImage(video.getIcon(server)));
}

} // namespace
