// The e-map tree over CClient's maps and a scratch database of the test
// server: change statuses, the saved batch and its write, loading (sub-maps
// before cameras, dangling parents, repeated ids, cycles), searches and
// deletes, the two node kinds, the property editors and the two models.
#include "ClientContent.h"
#include "ChannelNodePropertyWidget.h"
#include "CustomizeMapNodePropertyWidget.h"
#include "EMapModel.h"
#include "EMapOtherItemListModel.h"
#include "EMapTree.h"
#include "GisMapNodePropertyWidget.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// Reaches the batch a save would send.
class EMapTreeTestAccess {
public:
    struct Sent {
        std::vector<std::string> maps;  // "<guid> <parent> <state>"
        std::vector<std::string> items; // "<guid> <map> <state>"
    };
    static Sent batch(EMapTree& tree)
    {
        Sent sent;
        EMapTree::SaveBatch batch = tree._collect_save_batch();
        for (const QD_EMAP_INFO& m : batch.maps)
            sent.maps.push_back(qd::readText(m.mapGuid) + " " + qd::readText(m.parentMapGuid) + " " +
                                std::to_string(m.editState));
        for (const QD_EMAP_ITEM_PARAM& i : batch.items)
            sent.items.push_back(qd::readText(i.itemGuid) + " " + qd::readText(i.mapGuid) + " " +
                                 std::to_string(i.editState));
        return sent;
    }
};

namespace {

using Strings = std::vector<std::string>;

QD_EMAP_INFO mapRecord(const std::string& guid, const std::string& parent = "", int type = 1)
{
    QD_EMAP_INFO m;
    qd::zeroFill(m);
    qd::writeText(m.mapGuid, guid);
    qd::writeText(m.parentMapGuid, parent);
    qd::writeText(m.mapName, "Map " + guid);
    m.mapType = static_cast<__enumQdEMapType>(type);
    return m;
}

QD_EMAP_ITEM_PARAM itemRecord(const std::string& guid, const std::string& map, const std::string& channel,
                              int type = QD_EMAP_ITEM_CAMERA)
{
    QD_EMAP_ITEM_PARAM i;
    qd::zeroFill(i);
    qd::writeText(i.itemGuid, guid);
    qd::writeText(i.mapGuid, map);
    qd::writeText(i.refGuid, channel);
    qd::writeText(i.displayName, "stored " + guid);
    i.itemType = static_cast<__enumQdEMapItemType>(type);
    return i;
}

std::string guid(EMapTreeNode* node)
{
    return node->nodeData(EMapDataGuid).toString().toStdString();
}

// The tree in pre-order, each node as "<depth><guid>".
Strings shape(EMapTreeNode* node, int depth = 0)
{
    Strings out;
    for (EMapTreeNode* child : node->childs(true)) {
        out.push_back(std::to_string(depth) + guid(child));
        Strings below = shape(child, depth + 1);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

EMapTreeNode* child(EMapTreeNode* node, size_t i)
{
    return node->childs(true).at(i);
}

// Maps m1 (picture, sub-map r1 holding camera c2, camera c1) and g1 (GIS).
CClientContent mapContent()
{
    CClientContent content = yqtest::deviceContent(1, 2);
    QD_EMAP_INFO gis = mapRecord("g1", "", QD_EMAP_GIS);
    qd::writeText(gis.posX, "113.27581");
    qd::writeText(gis.posY, "23.1171");
    gis.zoom = 12;
    content.maps = {mapRecord("m1"), mapRecord("r1", "m1"), gis};
    content.mapItems = {itemRecord("c1", "m1", "ch-0-0"), itemRecord("c2", "r1", "ch-0-1")};
    return content;
}

class EMaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        connectDatabase();
        m_client = std::make_unique<yqtest::TestClient>(mapContent());
    }
    void TearDown() override
    {
        m_tree.reset();
        m_client.reset();
        CSystemInfo::ReleaseInstence();
    }
    // As the client connects, then as a logged-in Super User's own account.
    void connectDatabase()
    {
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        ASSERT_TRUE(testing_support::logInAsStoredUser(m_db, "user-super", "super", QD_USER_SUPER, "models"));
    }
    void load(const CClientContent& content)
    {
        m_tree.reset();
        m_client.reset();
        m_client = std::make_unique<yqtest::TestClient>(content);
        m_tree = std::make_unique<EMapTree>();
        m_tree->create();
    }
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }

    testing_support::ScratchDatabase m_db;
    std::unique_ptr<yqtest::TestClient> m_client;
    std::unique_ptr<EMapTree> m_tree;
};

} // namespace

TEST(EMapStatus, EveryTransitionMarksDirtyAndTellsTheTree)
{
    const __enumEMapTreeNodeDataStatusType U = EMapStatusUnchanged, N = EMapStatusNew, M = EMapStatusModified,
                                           D = EMapStatusDeleted;
    struct Row {
        __enumEMapTreeNodeDataStatusType from, requested, to;
    };
    const Row rows[] = {{U, U, U}, {U, N, N}, {U, M, M}, {U, D, D}, {N, U, N}, {N, M, N}, {N, D, D}, {M, U, M},
                        {M, N, M}, {M, D, D}, {D, U, D}, {D, N, D}, {D, M, D}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " asked " + std::to_string(row.requested));
        EMapTree tree;
        EMapTreeNode node(&tree);
        if (row.from != U)
            node.setNodeDataStatus(row.from);
        node.clearDirty();
        QSignalSpy changed(&tree, &EMapTree::dataChanged);
        node.setNodeDataStatus(row.requested);
        EXPECT_EQ(row.to, node.nodeDataStatus());
        EXPECT_TRUE(node.isDataDirty());
        ASSERT_EQ(1, changed.count());
        EXPECT_EQ(static_cast<int>(row.to), changed[0][1].toInt());
        EXPECT_TRUE(tree.isDataChanged());
    }
}

TEST_F(EMaps, LoadPutsSubMapsBeforeCamerasAndSkipsWhatHangsNowhere)
{
    CClientContent content = yqtest::deviceContent(1, 1);
    content.maps = {mapRecord("m1"),
                    mapRecord("x1", "nowhere"), // dangling: not loaded, nor what lies on it
                    mapRecord("x2", "x1"),
                    mapRecord("a", "b"), // a cycle of two without a top-level map
                    mapRecord("b", "a"),
                    mapRecord("s1", "m1"),
                    mapRecord("m1"),        // the same id again: its own top-level map
                    mapRecord("s1", "s1")}; // a sub-map that names itself
    content.mapItems = {itemRecord("c1", "m1", "ch-0-0"), itemRecord("x-cam", "x1", "ch-0-0"),
                        itemRecord("audio", "m1", "ch-0-0", 5), itemRecord("alarm", "m1", "ch-0-0", 6),
                        itemRecord("c2", "s1", "ch-0-0"), itemRecord("", "", "ch-0-0")};
    load(content);
    // Each record is attached once: the second m1 finds the sub-map and
    // cameras already taken by the first.
    EXPECT_EQ((Strings{"0m1", "1s1", "2s1", "3c2", "1c1", "0m1"}), shape(m_tree->rootNode()));
    EXPECT_EQ(7, m_tree->nodeCount());
    EXPECT_FALSE(m_tree->isDataChanged());
    EXPECT_EQ(EMapStatusUnchanged, child(m_tree->rootNode(), 0)->nodeDataStatus());

    // The search takes children before their parent: the inner s1 first.
    EMapTreeNode* outer = child(child(m_tree->rootNode(), 0), 0);
    EMapTreeNode* inner = child(outer, 0);
    EXPECT_EQ(inner, m_tree->findNode("s1", EMapDataGuid, nullptr));
    EXPECT_EQ(inner, m_tree->findNode("s1", EMapDataGuid, outer));
    EXPECT_EQ(child(inner, 0), m_tree->findNode("ch-0-0", EMapDataRefGuid, nullptr));
    EXPECT_EQ(nullptr, m_tree->findNode("s1", EMapDataDisplayName, nullptr));
    EXPECT_EQ(nullptr, m_tree->findNode("", EMapDataGuid, nullptr));
    m_tree->deleteNode(inner, false);
    EXPECT_EQ(outer, m_tree->findNode("s1", EMapDataGuid, nullptr)) << "deleted nodes are not found";

    load(yqtest::deviceContent(1, 1));
    EXPECT_EQ(1, m_tree->nodeCount());
    EXPECT_EQ(0, m_tree->rootNode()->childCount(true));
}

TEST_F(EMaps, SavedBatchCarriesMapsBeforeItemsWithParentsAndEditStates)
{
    load(mapContent());
    EMapTree& tree = *m_tree;
    EMapTreeNode* m1 = tree.findNode("m1", EMapDataGuid, nullptr);
    EMapTreeNode* g1 = tree.findNode("g1", EMapDataGuid, nullptr);
    EMapTreeNode* c1 = tree.findNode("c1", EMapDataGuid, nullptr);
    ASSERT_TRUE(m1 && g1 && c1);
    EXPECT_TRUE(tree.saveToDatabase()) << "nothing to save";
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM mapinfo")) << "and nothing was written";

    // A new picture map with a new camera, a new hot region whose record
    // names another parent, a deleted camera, a map added and deleted.
    EMapTreeNode* n1 = tree.createNode(mapRecord("n1"));
    tree.addNewNodeTo(nullptr, n1);
    tree.addNewNodeTo(n1, tree.createNode(itemRecord("nc", "", "ch-0-1")));
    tree.addNewNodeTo(m1, tree.createNode(mapRecord("h1", "stale-parent")));
    tree.deleteNode(c1, false);
    EMapTreeNode* gone = tree.createNode(mapRecord("gone"));
    tree.addNewNodeTo(nullptr, gone);
    tree.deleteNode(gone, false);
    g1->setNodeData(EMapDataZoom, 9);
    EXPECT_TRUE(tree.isDataChanged());

    const Strings maps = {"h1 m1 0", "g1  1", "n1  0", "gone  2"};
    const Strings items = {"c1 m1 2", "nc n1 0"};
    EMapTreeTestAccess::Sent sent = EMapTreeTestAccess::batch(tree);
    EXPECT_EQ(maps, sent.maps);
    EXPECT_EQ(items, sent.items);

    // Refused: everything stays pending and goes out again.
    CSystemInfo::ReleaseInstence();
    EXPECT_FALSE(tree.saveToDatabase());
    EXPECT_TRUE(tree.isDataChanged());
    EXPECT_TRUE(n1->isDataDirty());
    connectDatabase();
    sent = EMapTreeTestAccess::batch(tree);
    EXPECT_EQ(maps, sent.maps);
    EXPECT_EQ(items, sent.items);
    ASSERT_TRUE(tree.saveToDatabase());
    EXPECT_FALSE(tree.isDataChanged());
    EXPECT_EQ("g1,h1,n1", scalar("SELECT GROUP_CONCAT(MapGuid ORDER BY MapGuid) AS v FROM mapinfo"));
    EXPECT_EQ("m1", scalar("SELECT ParentMapGuid AS v FROM mapinfo WHERE MapGuid = 'h1'"));
    EXPECT_EQ("9", scalar("SELECT Gis_Zoom AS v FROM mapinfo WHERE MapGuid = 'g1'"));
    EXPECT_EQ("n1", scalar("SELECT MapInfoGuid AS v FROM mapitemparam WHERE Guid = 'nc'"));

    // Statuses outlive the save: the deleted camera stays hidden and is
    // not sent again; a new node changed later is sent as new once more.
    EXPECT_EQ(2, m1->childCount(false)) << "the camera is hidden";
    EXPECT_EQ(3, m1->childCount(true));
    EXPECT_TRUE(EMapTreeTestAccess::batch(tree).maps.empty());
    n1->setNodeData(EMapDataDisplayName, QStringLiteral("Renamed"));
    c1->setNodeData(EMapDataDescription, QStringLiteral("still deleted"));
    sent = EMapTreeTestAccess::batch(tree);
    EXPECT_EQ((Strings{"n1  0"}), sent.maps);
    EXPECT_EQ((Strings{"c1 m1 2"}), sent.items);
    ASSERT_TRUE(tree.saveToDatabase());
    EXPECT_EQ("Renamed", scalar("SELECT MapName AS v FROM mapinfo WHERE MapGuid = 'n1'"));
    EXPECT_EQ("1", scalar("SELECT COUNT(*) AS v FROM mapinfo WHERE MapGuid = 'n1'"));

    // Giving up reloads what the client holds now, unchanged.
    g1->setNodeData(EMapDataZoom, 3);
    tree.giveupSaving();
    EXPECT_FALSE(tree.isDataChanged());
    EXPECT_EQ(9, tree.findNode("g1", EMapDataGuid, nullptr)->nodeData(EMapDataZoom).toInt());
    EXPECT_EQ(nullptr, tree.findNode("c1", EMapDataGuid, nullptr));
    EXPECT_TRUE(EMapTreeTestAccess::batch(tree).maps.empty());
}

TEST_F(EMaps, DeletingTheHoldingMapTakesEverythingUnderIt)
{
    load(mapContent());
    EMapTreeNode* c2 = m_tree->findNode("c2", EMapDataGuid, nullptr);
    ASSERT_NE(nullptr, c2);
    QSignalSpy changed(m_tree.get(), &EMapTree::dataChanged);
    m_tree->deleteMapNode(c2, false);
    // Children first: c2, r1, c1, then m1.
    ASSERT_EQ(4, changed.count());
    EXPECT_EQ("c2", guid(changed[0][0].value<EMapTreeNode*>()));
    EXPECT_EQ("m1", guid(changed[3][0].value<EMapTreeNode*>()));
    EXPECT_EQ(1, m_tree->rootNode()->childCount(false));
    EXPECT_EQ(6, m_tree->nodeCount());
    m_tree->deleteMapNode(m_tree->findNode("g1", EMapDataGuid, nullptr), true);
    EXPECT_EQ(5, m_tree->nodeCount());
    m_tree->deleteNode(m_tree->rootNode(), true);
    EXPECT_EQ(nullptr, m_tree->rootNode());
    EXPECT_EQ(0, m_tree->nodeCount());
}

TEST_F(EMaps, MapNodeDataAndItsGuard)
{
    load(mapContent());
    EMapTreeNode* r1 = m_tree->findNode("r1", EMapDataGuid, nullptr);
    EMapTreeNode* g1 = m_tree->findNode("g1", EMapDataGuid, nullptr);
    EXPECT_EQ(EMapNodeHotRegion, r1->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(EMapNodeGisMap, g1->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(EMapNodePictureMap, m_tree->findNode("m1", EMapDataGuid, nullptr)->nodeData(EMapDataNodeType).toInt());
    // A GIS record under a parent is a hot region, with the picture editor.
    QD_EMAP_INFO gisRegion = mapRecord("gr", "m1", QD_EMAP_GIS);
    std::unique_ptr<EMapTreeNode> region(m_tree->createNode(gisRegion));
    EXPECT_EQ(EMapNodeHotRegion, region->nodeData(EMapDataNodeType).toInt());
    std::unique_ptr<QWidget> editor(
        reinterpret_cast<QWidget*>(region->nodeData(EMapDataPropertyWidget).toLongLong()));
    EXPECT_NE(nullptr, qobject_cast<CustomizeMapNodePropertyWidget*>(editor.get()));
    std::unique_ptr<QWidget> second(
        reinterpret_cast<QWidget*>(region->nodeData(EMapDataPropertyWidget).toLongLong()));
    EXPECT_NE(editor.get(), second.get());
    EXPECT_FALSE(region->nodeData(EMapDataIcon).value<QPixmap>().isNull());
    EXPECT_EQ(QStringLiteral("Map gr"), region->nodeData(EMapDataDescription).toString());

    QSignalSpy moved(g1, &EMapTreeNode::centerAndZoomChanged);
    g1->setNodeData(EMapDataPos, QPointF(113.27508, 23.11707));
    ASSERT_EQ(1, moved.count());
    EXPECT_EQ(QPointF(113.27508, 23.11707), moved[0][1].toPointF()) << "the signal has the point unrounded";
    EXPECT_EQ(QPointF(113.275, 23.1171), g1->nodeData(EMapDataPos).toPointF());
    g1->setNodeData(EMapDataZoom, 12);
    EXPECT_EQ(QPointF(113.275, 23.1171), moved[1][1].toPointF());
    EXPECT_EQ(12, moved[1][2].toInt());

    // A slot that sets the same node again is ignored.
    QObject::connect(r1, &EMapTreeNode::displayNameChanged, [&] { r1->setNodeData(EMapDataDisplayName, "again"); });
    r1->setNodeData(EMapDataDisplayName, QStringLiteral("Lobby"));
    EXPECT_EQ(QStringLiteral("Lobby"), r1->nodeData(EMapDataDisplayName).toString());

    // An id is not stored, yet the node is sent as replaced; read-only
    // kinds leave the node alone.
    EMapTreeNode* m1 = m_tree->findNode("m1", EMapDataGuid, nullptr);
    m1->setNodeData(EMapDataNodeType, 3);
    EXPECT_FALSE(m1->isDataDirty());
    m1->setNodeData(EMapDataGuid, QStringLiteral("other"));
    EXPECT_EQ("m1", guid(m1));
    EXPECT_EQ(EMapStatusModified, m1->nodeDataStatus());

    // Names longer than their field are cut at a character boundary.
    const QString longName = QString(200, QChar(0x00e9));
    r1->setNodeData(EMapDataDisplayName, longName);
    EXPECT_EQ(longName.left(63), r1->nodeData(EMapDataDisplayName).toString());
}

TEST_F(EMaps, ChannelNodeNamesComeFromTheClient)
{
    load(mapContent());
    EMapTreeNode* c1 = m_tree->findNode("c1", EMapDataGuid, nullptr);
    EXPECT_EQ(QStringLiteral("Cam 0-0"), c1->nodeData(EMapDataDisplayName).toString());
    QSignalSpy named(c1, &EMapTreeNode::displayNameChanged);
    c1->setNodeData(EMapDataDisplayName, QStringLiteral("Gate"));
    EXPECT_EQ(QStringLiteral("Gate"), named[0][1].toString());
    EXPECT_EQ(QStringLiteral("Cam 0-0"), c1->nodeData(EMapDataDisplayName).toString());
    QD_EMAP_ITEM_PARAM record = c1->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>();
    EXPECT_EQ("Gate", qd::readText(record.displayName));
    qd::writeText(record.displayName, "changed copy");
    EXPECT_EQ("Gate", qd::readText(c1->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>().displayName));

    c1->setNodeData(EMapDataPos, QPointF(113.27581, 23.1171));
    EXPECT_EQ(QPointF(113.276, 23.1171), c1->nodeData(EMapDataPos).toPointF());
    c1->setNodeData(EMapDataPos, QPointF(1e6, 0.5));
    EXPECT_EQ("1e+06", qd::readText(c1->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>().posX));
    EXPECT_EQ(EMapNodeCamera, c1->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(QStringLiteral("ch-0-0"), c1->nodeData(EMapDataRefGuid).toString());
    EXPECT_FALSE(c1->nodeData(EMapDataZoom).isValid());
    std::unique_ptr<QWidget> editor(reinterpret_cast<QWidget*>(c1->nodeData(EMapDataPropertyWidget).toLongLong()));
    auto* channelEditor = qobject_cast<ChannelNodePropertyWidget*>(editor.get());
    ASSERT_NE(nullptr, channelEditor);
    EXPECT_FALSE(channelEditor->_nameEdit->isEnabled());
    EXPECT_EQ(QStringLiteral("Cam 0-0"), channelEditor->_nameEdit->text());

    std::unique_ptr<EMapTreeNode> unknown(m_tree->createNode(itemRecord("u", "m1", "no-such-channel", 9)));
    EXPECT_EQ(QString(), unknown->nodeData(EMapDataDisplayName).toString());
    EXPECT_EQ(EMapNodeNone, unknown->nodeData(EMapDataNodeType).toInt());
}

TEST_F(EMaps, PicturesAreImportedUnderTheMapGuidOnly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/");
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString source = home.path() + QStringLiteral("/plan.PNG");
    ASSERT_TRUE(image.save(source, "PNG"));
    const QString bare = home.path() + QStringLiteral("/plan");
    ASSERT_TRUE(QFile::copy(source, bare));
    const QString ownGuid = QStringLiteral("import-%1").arg(QCoreApplication::applicationPid());
    const QString target = folder + ownGuid + QStringLiteral(".PNG");
    QFile::remove(target);

    m_tree = std::make_unique<EMapTree>();
    m_tree->create();
    QD_EMAP_INFO record = mapRecord(ownGuid.toStdString());
    qd::writeText(record.imagePath, source.toStdString());
    std::unique_ptr<EMapTreeNode> node(m_tree->createNode(record));
    EXPECT_EQ(target, node->nodeData(EMapDataImagePath).toString());
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(QSize(8, 6), node->nodeData(EMapDataImage).value<QPixmap>().size());

    // Importing the private copy itself changes nothing; a newer picture
    // replaces the older copy and the node's picture with it.
    QSignalSpy changed(node.get(), &EMapTreeNode::imagePathChanged);
    node->setNodeData(EMapDataImagePath, target);
    EXPECT_EQ(target, node->nodeData(EMapDataImagePath).toString());
    image = QImage(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(source, "PNG"));
    node->setNodeData(EMapDataImagePath, source);
    EXPECT_EQ(2, changed.count());
    EXPECT_EQ(QSize(4, 4), node->nodeData(EMapDataImage).value<QPixmap>().size());
    EXPECT_EQ(QSize(4, 4), QImage(target).size());

    // No suffix: the name ends in a dot. A path naming no file changes
    // nothing.
    node->setNodeData(EMapDataImagePath, bare);
    EXPECT_EQ(folder + ownGuid + QStringLiteral("."), node->nodeData(EMapDataImagePath).toString());
    node->setNodeData(EMapDataImagePath, home.path() + QStringLiteral("/missing.png"));
    EXPECT_EQ(folder + ownGuid + QStringLiteral("."), node->nodeData(EMapDataImagePath).toString());

    // A GUID that is no file name never names a file.
    for (const char* bad : {"../../escaped", "a/b", "a b", ""}) {
        QD_EMAP_INFO hostile = mapRecord(bad);
        qd::writeText(hostile.imagePath, source.toStdString());
        std::unique_ptr<EMapTreeNode> other(m_tree->createNode(hostile));
        EXPECT_EQ(source, other->nodeData(EMapDataImagePath).toString()) << bad;
    }
    EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/escaped.PNG")));
    QFile::remove(target);
    QFile::remove(folder + ownGuid + QStringLiteral("."));
}

// A record from the server may name any file of this computer, such as a
// private key: only a picture is copied into the folder other users of the
// program share, and never readable by more of them than its source.
TEST_F(EMaps, OnlyAPictureIsImportedAndNoMoreReadableThanItsSource)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/");
    auto write = [&](const QString& name, const QByteArray& bytes, QFile::Permissions mode) {
        const QString path = home.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(QFile::setPermissions(path, mode));
        return path;
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(&buffer, "PNG");
    }
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions group = owner | QFile::ReadGroup;
    const QFile::Permissions everyone = group | QFile::ReadOther;
    // Screen 5121 x 12927 of a GIF of 24 bytes: beyond the reader's limits.
    const QByteArray hugeGif = QByteArray::fromHex("47494638396101147f320000002c0000000001000100003b");
    const QString pipe = home.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(0, ::mkfifo(pipe.toLocal8Bit().constData(), 0600));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("folder.png")));
    struct Case {
        QString source;
        bool copied;
    };
    const Case cases[] = {
        {write(QStringLiteral("id_rsa"), "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk\n", owner), false},
        {write(QStringLiteral("key.png"), "-----BEGIN OPENSSH PRIVATE KEY-----\n", owner), false},
        {write(QStringLiteral("huge.gif"), hugeGif, everyone), false},
        {pipe, false},
        {home.filePath(QStringLiteral("folder.png")), false},
        {write(QStringLiteral("own.png"), png, owner), true},
        {write(QStringLiteral("team.png"), png, group), true},
        {write(QStringLiteral("all.png"), png, everyone), true},
    };
    m_tree = std::make_unique<EMapTree>();
    m_tree->create();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString guid = QStringLiteral("guard-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        const QString target = folder + guid + QLatin1Char('.') + QFileInfo(c.source).suffix();
        QFile::remove(target);
        QD_EMAP_INFO record = mapRecord(guid.toStdString());
        qd::writeText(record.imagePath, c.source.toStdString());
        std::unique_ptr<EMapTreeNode> node(m_tree->createNode(record));
        EXPECT_EQ(c.copied, QFile::exists(target));
        EXPECT_EQ(c.copied ? target : c.source, node->nodeData(EMapDataImagePath).toString());
        if (!c.copied)
            continue;
        struct stat source{};
        struct stat copy{};
        ASSERT_EQ(0, ::stat(c.source.toLocal8Bit().constData(), &source));
        ASSERT_EQ(0, ::stat(target.toLocal8Bit().constData(), &copy));
        EXPECT_EQ(0u, copy.st_mode & 07777 & ~source.st_mode) << std::oct << copy.st_mode << " from " << source.st_mode;
        QFile copied(target);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(png, copied.readAll());
        EXPECT_EQ(QSize(8, 6), node->nodeData(EMapDataImage).value<QPixmap>().size());
        QFile::remove(target);
    }
}

TEST_F(EMaps, GisEditorWritesOncePerKeystrokeAndNotBackAMovedCentre)
{
    load(mapContent());
    EMapTreeNode* g1 = m_tree->findNode("g1", EMapDataGuid, nullptr);
    GisMapNodePropertyWidget editor(g1);
    EXPECT_EQ(QStringLiteral("113.276"), editor._xPosEdit->text());
    EXPECT_EQ(QStringLiteral("23.1171"), editor._yPosEdit->text());
    EXPECT_EQ(QStringLiteral("12"), editor._zoomEdit->text());
    EXPECT_FALSE(m_tree->isDataChanged()) << "building the editor writes nothing";

    QSignalSpy writes(m_tree.get(), &EMapTree::dataChanged);
    QSignalSpy moved(g1, &EMapTreeNode::centerAndZoomChanged);
    {
        QSignalBlocker quiet(editor._zoomEdit);
        editor._zoomEdit->clear();
    }
    QTest::keyClicks(editor._zoomEdit, QStringLiteral("15"));
    editor._zoomEdit->clear();
    ASSERT_EQ(3, moved.count());
    EXPECT_EQ((std::vector<int>{1, 15, 0}),
              (std::vector<int>{moved[0][2].toInt(), moved[1][2].toInt(), moved[2][2].toInt()}));
    EXPECT_EQ(3, writes.count());

    // A new latitude writes the longitude in its shown form; a longitude
    // equal to the node's centre writes nothing.
    editor._yPosEdit->setText(QStringLiteral("22.5"));
    EXPECT_EQ(QPointF(113.276, 22.5), g1->nodeData(EMapDataPos).toPointF());
    const int before = writes.count();
    editor._xPosEdit->setText(QStringLiteral("113.2760"));
    EXPECT_EQ(before, writes.count());

    // The map view moves the centre: the editors follow, with no second
    // write.
    writes.clear();
    g1->setNodeData(EMapDataPos, QPointF(100.123456, -5.5));
    EXPECT_EQ(1, writes.count());
    EXPECT_EQ(QStringLiteral("100.123"), editor._xPosEdit->text());
    EXPECT_EQ(QStringLiteral("-5.5"), editor._yPosEdit->text());
    EXPECT_EQ(QStringLiteral("0"), editor._zoomEdit->text());
    EXPECT_EQ(QPointF(100.123, -5.5), g1->nodeData(EMapDataPos).toPointF());

    // Without a node the editor is a plain form.
    GisMapNodePropertyWidget form(nullptr);
    form._nameEdit->setText(QStringLiteral("New map"));
    form._zoomEdit->setText(QStringLiteral("7"));
    EXPECT_EQ(QStringLiteral("New map"), form._nameEdit->text());
}

TEST_F(EMaps, PictureMapEditorWritesNameAndPath)
{
    load(mapContent());
    EMapTreeNode* m1 = m_tree->findNode("m1", EMapDataGuid, nullptr);
    CustomizeMapNodePropertyWidget editor(m1);
    EXPECT_EQ(QStringLiteral("Map m1"), editor._nameEdit->text());
    QSignalSpy named(m1, &EMapTreeNode::displayNameChanged);
    QTest::keyClicks(editor._nameEdit, QStringLiteral("AB"));
    ASSERT_EQ(2, named.count());
    EXPECT_EQ(QStringLiteral("Map m1AB"), m1->nodeData(EMapDataDisplayName).toString());
    QSignalSpy path(m1, &EMapTreeNode::imagePathChanged);
    editor._imageFileEdit->setText(QStringLiteral("/no/such/file.png"));
    EXPECT_EQ(1, path.count());
}

TEST_F(EMaps, ModelsFollowTheTree)
{
    load(mapContent());
    EMapModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(0, model.rowCount());
    model.updateModel(m_tree->rootNode());
    ASSERT_EQ(2, model.rowCount());
    EMapTreeNode* m1 = m_tree->findNode("m1", EMapDataGuid, nullptr);
    EMapTreeNode* r1 = m_tree->findNode("r1", EMapDataGuid, nullptr);
    EMapTreeNode* c1 = m_tree->findNode("c1", EMapDataGuid, nullptr);
    QModelIndex map = model.index(0, 0);
    EXPECT_EQ(QStringLiteral("Map m1"), model.data(map).toString());
    EXPECT_FALSE(model.data(map, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.parent(map).isValid());
    EXPECT_EQ(2, model.rowCount(map));
    EXPECT_EQ(map, model.parent(model.index(0, 0, map)));
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.setData(map, QStringLiteral("x")));

    // The first child marked deleted: two rows remain, c1 is row 0.
    m_tree->addNewNodeTo(m1, m_tree->createNode(itemRecord("c9", "m1", "ch-0-1")));
    m_tree->deleteNode(r1, false);
    model.updateModel(m_tree->rootNode());
    ASSERT_EQ(2, model.rowCount(map));
    EXPECT_EQ(c1, model.index(0, 0, map).internalPointer());
    EXPECT_EQ(model.index(0, 0, map), model.findIndexOfNode(c1, QModelIndex()));
    EXPECT_FALSE(model.findIndexOfNode(r1, QModelIndex()).isValid());
    EXPECT_FALSE(model.findIndexOfNode(m_tree->rootNode(), QModelIndex()).isValid());

    EMapTreeNode* n1 = m_tree->createNode(mapRecord("n1"));
    m_tree->addNewNodeTo(nullptr, n1);
    QModelIndex added = model.createNewMapIndex(n1);
    EXPECT_EQ(2, added.row());
    EXPECT_EQ(n1, added.internalPointer());
    EXPECT_EQ(3, model.rowCount());
    model.updateModel(nullptr);
    EXPECT_EQ(0, model.rowCount());
    EXPECT_FALSE(model.findIndexOfNode(m1, QModelIndex()).isValid());

    EMapOtherItemListModel palette;
    QAbstractItemModelTester paletteTester(&palette, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(1, palette.rowCount());
    EXPECT_EQ(QStringLiteral("Hot region"), palette.data(palette.index(0)).toString());
    EXPECT_TRUE(palette.flags(palette.index(0)) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> drag(palette.mimeData({palette.index(0)}));
    ASSERT_NE(nullptr, drag);
    EXPECT_EQ(QByteArray("4"), drag->data(QStringLiteral("int/itemType")));
    EXPECT_EQ(nullptr, palette.mimeData({}));
}
