// A map picture missing on disk is fetched through CClient from the server
// (the client SDK's test plug-in standing in for it) and kept only in the
// private picture folder, whatever path the map record names. That folder is
// shared by every client run from the same program folder.
#include "EMapTree.h"
#include "EMapTreeMapNode.h"
#include "EMapTreeNode.h"

#include "SdkTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <sharedata/CClient.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace sdk_test;

namespace {

std::vector<uint8_t> pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A one-pixel frame on a logical screen of the given size, which the
// reader decodes onto.
std::vector<uint8_t> gifBytes(int screenWidth, int screenHeight)
{
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    for (int side : {screenWidth, screenHeight}) {
        gif.push_back(static_cast<uint8_t>(side & 0xff));
        gif.push_back(static_cast<uint8_t>(side >> 8));
    }
    const uint8_t rest[] = {0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                            2,    2, 0x44, 1, 0, ';'};
    gif.insert(gif.end(), std::begin(rest), std::end(rest));
    return gif;
}

int countCalls(TestPluginControl& plugin, const std::string& entry)
{
    int n = 0;
    for (const PluginCall& call : plugin.calls())
        n += call.entry == entry ? 1 : 0;
    return n;
}

class EMapPictureFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sdk = std::make_unique<SdkRun>();
        m_sdk->plugin(TestRoute::Server).setServerContent(ServerContent(), When::Later);
        m_client = CClient::CreateInstence();
        __tagQdDeviceParam login = serverRecord("login-key");
        qd::writeText(login.userName, "operator");
        qd::writeText(login.password, "pass");
        ASSERT_EQ(7, m_client->LoginServer(&login));
    }
    void TearDown() override
    {
        m_client->LogoutServer();
        CClient::ReleaseInstence();
        m_sdk.reset();
    }

    TestPluginControl& server() { return m_sdk->plugin(TestRoute::Server); }

    std::unique_ptr<SdkRun> m_sdk;
    CClient* m_client = nullptr;
};

} // namespace

TEST_F(EMapPictureFetch, FetchedOnDemandAndKeptInThePrivateFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::vector<uint8_t> picture = pngBytes(10, 7);
    const QString guid = QStringLiteral("fetch-%1").arg(QCoreApplication::applicationPid());
    const QString target = QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/") + guid +
                           QStringLiteral(".png");
    QFile::remove(target);
    // The record names a path on another computer, and the server claims
    // more bytes than the buffer holds.
    const QString foreign = elsewhere.path() + QStringLiteral("/not/here/plan.png");
    QD_EMAP_INFO record;
    qd::zeroFill(record);
    qd::writeText(record.mapGuid, guid.toStdString());
    qd::writeText(record.imagePath, foreign.toStdString());
    record.imageSize = static_cast<int>(picture.size());
    server().setPicture(picture, 1 << 20);

    EMapTree tree;
    std::unique_ptr<EMapTreeNode> node(tree.createNode(record));
    EXPECT_EQ(foreign, node->nodeData(EMapDataImagePath).toString()) << "nothing to import";
    QPixmap shown = node->nodeData(EMapDataImage).value<QPixmap>();
    EXPECT_EQ(QSize(10, 7), shown.size());
    EXPECT_EQ(1, countCalls(server(), "QdDownloadEMapPicture"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QDir(elsewhere.path() + QStringLiteral("/not")).exists()) << "nothing written outside";
    EXPECT_EQ(target, node->nodeData(EMapDataImagePath).toString());

    // The next node of the map finds the private copy without asking.
    std::unique_ptr<EMapTreeNode> again(tree.createNode(record));
    EXPECT_EQ(QSize(10, 7), again->nodeData(EMapDataImage).value<QPixmap>().size());
    EXPECT_EQ(1, countCalls(server(), "QdDownloadEMapPicture"));
    QFile::remove(target);
}

TEST_F(EMapPictureFetch, NothingUsableStaysEmptyAndIsAskedAgain)
{
    const QString guid = QStringLiteral("fetch-fail-%1").arg(QCoreApplication::applicationPid());
    QD_EMAP_INFO record;
    qd::zeroFill(record);
    qd::writeText(record.mapGuid, guid.toStdString());
    qd::writeText(record.imagePath, "/nowhere/plan.png");
    record.imageSize = 64;
    EMapTree tree;

    struct Row {
        const char* why;
        std::vector<uint8_t> bytes;
        int result;
        int size;
    };
    const Row rows[] = {{"refused", pngBytes(4, 4), -1, 64},
                        {"bytes that do not decode", std::vector<uint8_t>(64, 0x5a), 0, 64},
                        {"no stored size: no buffer", pngBytes(4, 4), 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        server().setPicture(row.bytes, static_cast<int>(row.bytes.size()));
        server().setResult("QdDownloadEMapPicture", row.result);
        record.imageSize = row.size;
        std::unique_ptr<EMapTreeNode> node(tree.createNode(record));
        EXPECT_TRUE(node->nodeData(EMapDataImage).value<QPixmap>().isNull());
        EXPECT_TRUE(node->nodeData(EMapDataImage).value<QPixmap>().isNull());
        EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/") + guid +
                                   QStringLiteral(".png")));
    }
    EXPECT_EQ(6, countCalls(server(), "QdDownloadEMapPicture")) << "every request asks again";
}

TEST_F(EMapPictureFetch, PicturesOverTheBudgetAreNeitherShownNorKept)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString guid = QStringLiteral("budget-%1").arg(QCoreApplication::applicationPid());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/");
    struct Row {
        const char* why;
        std::vector<uint8_t> bytes;
        bool shown;
    };
    const Row rows[] = {{"a small screen", gifBytes(3, 2), true},
                        {"a screen wider than any side", gifBytes(16385, 2), false},
                        {"a screen of more pixels than the budget", gifBytes(8192, 8193), false}};
    EMapTree tree;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QD_EMAP_INFO record;
        qd::zeroFill(record);
        qd::writeText(record.mapGuid, guid.toStdString());
        // Kept under the record's suffix: one Qt writes.
        qd::writeText(record.imagePath, "/nowhere/plan.png");
        record.imageSize = static_cast<int>(row.bytes.size());
        server().setPicture(row.bytes, record.imageSize);
        std::unique_ptr<EMapTreeNode> fetched(tree.createNode(record));
        EXPECT_EQ(row.shown, !fetched->nodeData(EMapDataImage).value<QPixmap>().isNull()) << "from the server";
        EXPECT_EQ(row.shown, QFile::exists(folder + guid + QStringLiteral(".png")));
        QFile::remove(folder + guid + QStringLiteral(".png"));

        const QString local = home.filePath(QStringLiteral("plan.gif"));
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(row.bytes.data()), static_cast<qint64>(row.bytes.size()));
        file.close();
        qd::writeText(record.imagePath, local.toStdString());
        server().setPicture({}, 0);
        std::unique_ptr<EMapTreeNode> copied(tree.createNode(record));
        EXPECT_EQ(row.shown, !copied->nodeData(EMapDataImage).value<QPixmap>().isNull()) << "from a local file";
        QFile::remove(folder + guid + QStringLiteral(".gif"));
    }
}

// A thread stands in for another client of the program folder importing new
// pictures of the same map again and again while this one opens the map.
TEST(EMapSharedPictureFolder, AnotherClientReplacingThePictureNeverLeavesItMissing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString guid = QStringLiteral("shared-%1").arg(QCoreApplication::applicationPid());
    const QString target = QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/") + guid +
                           QStringLiteral(".png");
    QStringList sources;
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        sources.push_back(home.filePath(colour.name().mid(1) + QStringLiteral(".png")));
        ASSERT_TRUE(image.save(sources.back()));
    }
    QD_EMAP_INFO record;
    qd::zeroFill(record);
    qd::writeText(record.mapGuid, guid.toStdString());
    qd::writeText(record.imagePath, sources[0].toStdString());
    EMapTreeMapNode first(nullptr, record);
    ASSERT_TRUE(QFile::exists(target));
    qd::writeText(record.imagePath, target.toStdString());

    std::atomic<bool> done{false};
    std::thread other([&] {
        EMapTreeMapNode node(nullptr, record);
        for (int i = 0; i < 500; ++i)
            node.setNodeData(EMapDataImagePath, sources[i % 2]);
        done = true;
    });
    int reads = 0;
    int missed = 0;
    while (!done) {
        EMapTreeMapNode opened(nullptr, record);
        ++reads;
        missed += opened.nodeData(EMapDataImage).value<QPixmap>().size() == QSize(40, 30) ? 0 : 1;
    }
    other.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, missed) << "pictures missing in " << reads << " openings";
    QFile::remove(target);
}
