// The web page, picture and hot-spot cells: what they show from a stored
// view, what a drop asks, what view editing writes into the view item, their
// property panels (also once their window is gone), and the picture reader's
// size limit. Web pages come from a loopback HTTP server of the test's own;
// pictures are files the test makes.
#include "GridWorld.h"

#include <DialogAnswerer.h>
#include <HotPlayWnd.h>
#include <ImageWnd.h>
#include <ImageWndProperty.h>
#include <LayoutItem.h>
#include <PictureLoader.h>
#include <PlayView.h>
#include <VideoWnd.h>
#include <VideoWndInfo.h>
#include <ViewGroupListModel.h>
#include <WebWnd.h>
#include <WebWndInputDlg.h>
#include <WebWndProperty.h>
#include <YqLogic.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using grid_test::GridWorld;
using grid_test::ItemSpec;

namespace {

struct NodeRelease {
    void operator()(CTreeNodeInfo* node) const { CTreeNodeInfo::ReleaseTreeNode(node); }
};
using Node = std::unique_ptr<CTreeNodeInfo, NodeRelease>;

Node listNode(int type)
{
    QD_VIEW_ITEM_RECORD item;
    qd::zeroFill(item);
    return Node(CTreeNodeInfo::CreateNode(type, &item, 1));
}

// Serves "/" linking to "/second" and "/second" itself; records the paths
// asked for. One request per connection, answered at once.
class PageServer : public QObject {
public:
    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QStringList paths;

private:
    void answer(QTcpSocket* socket)
    {
        m_buffers[socket] += socket->readAll();
        const QByteArray& request = m_buffers[socket];
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        paths << path;
        QByteArray body;
        if (path == "/") {
            // A link for a new window: only a view that takes links itself
            // follows it.
            body = "<html><body style='margin:0'><a id='next' href='/second' target='_blank' style='display:block;"
                   "width:200px;height:100px;background:#0f0'>next</a></body></html>";
        } else if (path == "/second") {
            body = "<html><head><title>second</title></head><body>second page</body></html>";
        }
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Dialog and chooser answers for the windows, counted.
struct Answers {
    Answers()
    {
        dialogs.when(DialogAnswerer::ofKind(AskedDialog::Dialog), [this](const AskedDialog&) {
            ++asked;
            if (onDialog)
                onDialog();
            return DialogAnswer::handle([this](QDialog& dialog) {
                auto* input = qobject_cast<WebWndInputDlg*>(&dialog);
                if (input == nullptr || !accept)
                    return;
                input->addressEdit()->setText(address);
                dialog.setResult(QDialog::Accepted);
            });
        });
        dialogs.when(DialogAnswerer::ofKind(AskedDialog::OpenFile), [this](const AskedDialog& chooser) {
            ++asked;
            captions << chooser.title;
            if (onDialog)
                onDialog();
            return DialogAnswer::choose(path);
        });
    }
    DialogAnswerer dialogs;
    int asked = 0;
    bool accept = true;
    QString address;
    QString path;
    QStringList captions;
    std::function<void()> onDialog;
};

QString writePicture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 0, 0));
    // A blue left half shows the picture is stretched, not cut or letterboxed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 200));
    image.save(path, "PNG");
    return path;
}

void waitForDeletes()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A PNG of its signature, its header chunk and an empty data chunk: the
// reader learns the size and has nothing to decode.
QByteArray pngHeader(quint32 w, quint32 h)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (24 - 8 * i)) & 0xff);
        return b;
    };
    auto chunk = [&](const QByteArray& typeAndData) {
        quint32 crc = 0xffffffffu;
        for (char c : typeAndData) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return be32(typeAndData.size() - 4) + typeAndData + be32(~crc);
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5)) + chunk("IDAT") +
           chunk("IEND");
}

// A view opens only with an item for each of its cells: the rest are empty.
std::vector<ItemSpec> cells(std::vector<ItemSpec> items, int count)
{
    for (int i = static_cast<int>(items.size()); i < count; ++i)
        items.push_back({i, QD_EMPTY_VIEW_ITEM, ""});
    return items;
}

// A GIF of 24 bytes: its logical screen, one frame of 1 x 1 and no data.
QByteArray gifScreen(quint16 w, quint16 h)
{
    QByteArray gif("GIF89a");
    for (quint16 v : {w, h}) {
        gif += char(v & 0xff);
        gif += char(v >> 8);
    }
    gif += QByteArray("\x00\x00\x00", 3);
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    return gif + ';';
}

QString missingText(const QString& path)
{
    return "The file\"" + path + "\"does not exist or is not an effective image type!";
}

} // namespace

TEST(CellWindows, AStoredWebCellOpensWithoutADialogAndAClickedLinkLoadsInTheSameCell)
{
    PageServer server;
    GridWorld world(
        {{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cells({{0, QD_WEB_VIEW_ITEM, ""}, {1, QD_CAMERA_VIEW_ITEM, "ch-1"}}, 4)}});
    Answers answers;
    world.open("v");
    qd::writeText(world.view->item(0)->viewItemNode()->GetViewItem()->itemText, server.url().toStdString());
    world.open("v");

    auto* web = dynamic_cast<WebWnd*>(world.view->item(0)->child());
    ASSERT_NE(nullptr, web);
    EXPECT_EQ(0, answers.asked);
    EXPECT_EQ(server.url(), web->webAddress());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !web->page()->mainFrame()->findFirstElement("#next").isNull(); }, 10000));
    EXPECT_FALSE(web->settings()->testAttribute(QWebSettings::PluginsEnabled));

    // The press reaches the page and, left unaccepted, the grid: the cell is
    // selected as well.
    const QRect link = web->page()->mainFrame()->findFirstElement("#next").geometry();
    QTest::mouseClick(web, Qt::LeftButton, Qt::NoModifier, link.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return web->title() == "second"; }, 10000))
        << server.paths.join(' ').toStdString();
    EXPECT_EQ(web, world.view->item(0)->child()) << "the link loads in the same window";
    QStringList pages = server.paths;
    pages.removeAll("/favicon.ico");
    EXPECT_EQ(QStringList({"/", "/second"}), pages);
    EXPECT_TRUE(world.view->item(0)->isClicked());
    EXPECT_EQ(server.url(), web->webAddress()) << "the stored address, not the page the link led to";
}

// A web cell's window and its page go when the view is opened again and
// when the grid goes, once the deferred deletes have run.
TEST(CellWindows, AWebCellsViewAndPageAreFreedWithTheCell)
{
    auto grid = std::make_unique<GridWorld>(
        std::vector<grid_test::ViewSpec>{{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cells({{0, QD_WEB_VIEW_ITEM, ""}}, 1)}});
    Answers answers;
    grid->open("v");
    auto* first = dynamic_cast<WebWnd*>(grid->view->item(0)->child());
    ASSERT_NE(nullptr, first);
    QPointer<WebWnd> replaced = first;
    QPointer<QWebPage> replacedPage = first->page();
    grid->open("v");
    auto* second = dynamic_cast<WebWnd*>(grid->view->item(0)->child());
    ASSERT_NE(nullptr, second);
    QPointer<WebWnd> last = second;
    QPointer<QWebPage> lastPage = second->page();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
    EXPECT_TRUE(replacedPage.isNull());
    grid.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull());
    EXPECT_TRUE(lastPage.isNull());
}

// View editing: every drop asks, the window writes its kind and text, a
// cancelled answer stores an empty text of the same kind, and emptying the
// cell writes kind 0 and keeps the text.
TEST(CellWindows, ViewEditingWritesTheKindAndTextOfEachWindow)
{
    PageServer server;
    QTemporaryDir dir;
    const QString picture = writePicture(dir.filePath("p.png"), 40, 30);
    struct Case {
        int nodeType;
        int kind;
        QString answer;   // address or path
        bool writesText;  // the hot spot leaves the text alone
    };
    const Case cases[] = {
        {TreeNodeType_HtmlPage, QD_WEB_VIEW_ITEM, server.url(), true},
        {TreeNodeType_Image, QD_PICTURE_VIEW_ITEM, picture, true},
        {TreeNodeType_Hotspot, QD_HOTSPOT_VIEW_ITEM, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cells({}, 4)}});
        Answers answers;
        answers.address = c.answer;
        answers.path = c.answer;
        world.open("v");
        world.view->setState(YQ::SettingState);
        LayoutItem* cell = world.view->item(0);
        QD_VIEW_ITEM_RECORD* item = cell->viewItemNode()->GetViewItem();
        qd::writeText(item->itemText, "old text");
        yqViewGroupListModel()->giveupSavingToDatabase();
        Node node = listNode(c.nodeType);

        cell->setDropNode(node.get());
        EXPECT_EQ(c.kind, cell->childType());
        EXPECT_EQ(c.kind, item->itemKind);
        EXPECT_EQ(c.writesText ? c.answer.toStdString() : "old text", qd::readText(item->itemText));
        EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
        const int askedOnce = answers.asked;
        EXPECT_EQ(c.writesText ? 1 : 0, askedOnce);

        // A second drop on the cell that already shows one asks again; the
        // answer is cancelled this time.
        answers.accept = false;
        answers.path.clear();
        cell->setDropNode(node.get());
        EXPECT_EQ(askedOnce * 2, answers.asked);
        EXPECT_EQ(c.kind, item->itemKind);
        EXPECT_EQ(c.writesText ? "" : "old text", qd::readText(item->itemText));

        qd::writeText(item->itemText, "kept");
        yqViewGroupListModel()->giveupSavingToDatabase();
        cell->findChild<QPushButton*>()->click();
        EXPECT_EQ(nullptr, cell->child());
        EXPECT_EQ(QD_EMPTY_VIEW_ITEM, item->itemKind);
        EXPECT_EQ("kept", qd::readText(item->itemText));
        EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
        world.view->setState(YQ::NormalState);
    }
}

TEST(CellWindows, AnAddressOrPathLongerThanTheFieldIsCutAtACharacterBoundary)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cells({}, 4)}});
    Answers answers;
    // 1021 ASCII bytes then a 3-byte character: only 1023 bytes fit.
    answers.address = QString(1021, 'a') + QChar(0x20ac);
    world.open("v");
    world.view->setState(YQ::SettingState);
    Node page = listNode(TreeNodeType_HtmlPage);
    world.view->item(0)->setDropNode(page.get());
    const QD_VIEW_ITEM_RECORD* item = world.view->item(0)->viewItemNode()->GetViewItem();
    EXPECT_EQ(std::string(1021, 'a'), qd::readText(item->itemText));
    EXPECT_EQ('\0', item->itemText[1021]);
}

TEST(CellWindows, APictureIsStretchedOverItsCellAndAMissingOneShowsItsPathAsPlainText)
{
    QTemporaryDir dir;
    const QString picture = writePicture(dir.filePath("four-by-three.png"), 40, 30);
    const QString notAPicture = dir.filePath("notes.png");
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    const QString huge = dir.filePath("huge.png");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngHeader(20000, 20000));
    }
    const QString markup = dir.filePath("<b>gone</b>.png");
    // Opening a pipe with no writer would hold the window for ever.
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(0, ::mkfifo(pipe.toLocal8Bit().constData(), 0600));

    GridWorld world({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cells({{0, QD_PICTURE_VIEW_ITEM, ""}}, 1)}});
    Answers answers;
    struct Case {
        QString path;
        bool message;
        bool picture;
    };
    const Case cases[] = {
        {picture, false, true},
        {markup, true, false},
        {huge, true, false},        // refused before decoding
        {notAPicture, false, false}, // exists: an empty window
        {pipe, true, false},
        {QString(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        world.open("v");
        qd::writeText(world.view->item(0)->viewItemNode()->GetViewItem()->itemText, c.path.toStdString());
        world.open("v");
        auto* wnd = dynamic_cast<ImageWnd*>(world.view->item(0)->child());
        ASSERT_NE(nullptr, wnd);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wnd->decoding(); }, 30000));
        EXPECT_EQ(0, answers.asked) << "a stored picture opens without a chooser";
        EXPECT_EQ(c.path, wnd->imagePath());
        EXPECT_EQ(c.message, wnd->infoLabel()->isVisibleTo(wnd));
        if (c.message) {
            EXPECT_EQ(missingText(c.path), wnd->infoLabel()->text());
            EXPECT_EQ(Qt::PlainText, wnd->infoLabel()->textFormat());
        }
        EXPECT_EQ(c.picture, wnd->pixmap() != nullptr && !wnd->pixmap()->isNull());
        if (c.picture) {
            // The 4:3 picture covers the whole of a 16:9 window: blue at the left edge,
            // red at the right, on the top and bottom rows.
            wnd->setPos(1, 1, 320, 180);
            const QImage shot = wnd->grab().toImage();
            const int w = shot.width();
            const int h = shot.height();
            ASSERT_GT(w, h * 3 / 2);
            for (int y : {0, h - 1}) {
                EXPECT_EQ(qRgb(0, 0, 200), shot.pixel(0, y) | 0xff000000u);
                EXPECT_EQ(qRgb(200, 0, 0), shot.pixel(w - 1, y) | 0xff000000u);
            }
        }
    }
}

TEST(CellWindows, APictureIsDecodedOffTheGuiThreadAndOnlyTheLastPathAskedForIsShown)
{
    QTemporaryDir dir;
    const QString picture = writePicture(dir.filePath("p.png"), 40, 30);
    const QString other = writePicture(dir.filePath("q.png"), 8, 6);
    const QString gone = dir.filePath("gone.png");
    GridWorld world({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cells({{0, QD_PICTURE_VIEW_ITEM, ""}}, 1)}});
    world.open("v");
    auto* wnd = dynamic_cast<ImageWnd*>(world.view->item(0)->child());
    ASSERT_NE(nullptr, wnd);
    auto shownSize = [&] { return wnd->pixmap() != nullptr ? wnd->pixmap()->size() : QSize(); };

    // The call returns before the picture is decoded: nothing is shown
    // until the GUI thread takes the result from the worker.
    QSignalSpy shown(wnd, &ImageWnd::imageShown);
    wnd->showImage(picture);
    EXPECT_TRUE(wnd->decoding());
    EXPECT_FALSE(shownSize().isValid() && !shownSize().isEmpty());
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(picture, shown.last().at(0).toString());
    EXPECT_EQ(QSize(40, 30), shownSize());

    // The GIF whose screen once held the GUI for seconds: looked at on the
    // worker too, and refused there unread.
    const QString huge = dir.filePath("huge.gif");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gifScreen(5121, 12927));
    }
    wnd->showImage(huge);
    EXPECT_TRUE(wnd->decoding());
    EXPECT_FALSE(wnd->infoLabel()->isVisibleTo(wnd));
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_TRUE(wnd->infoLabel()->isVisibleTo(wnd));
    EXPECT_EQ(missingText(huge), wnd->infoLabel()->text());

    // A path asked for while the last one still decodes wins over it.
    struct Case {
        QString later;
        bool message;
        QSize size;
    };
    const Case cases[] = {{gone, true, QSize(40, 30)}, {other, false, QSize(8, 6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later.toStdString());
        wnd->showImage(picture);
        wnd->showImage(c.later);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wnd->decoding(); }, 30000));
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(c.later, wnd->imagePath());
        EXPECT_EQ(c.message, wnd->infoLabel()->isVisibleTo(wnd));
        EXPECT_EQ(c.size, shownSize());
    }
}

TEST(CellWindows, APictureCellGivesWayToAPictureOutsideViewEditing)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cells({{0, QD_PICTURE_VIEW_ITEM, ""}}, 4)}});
    Answers answers;
    world.open("v");
    Node picture = listNode(TreeNodeType_Image);
    Node page = listNode(TreeNodeType_HtmlPage);
    Node hotspot = listNode(TreeNodeType_Hotspot);
    auto* wnd = dynamic_cast<ImageWnd*>(world.view->item(0)->child());
    ASSERT_NE(nullptr, wnd);
    struct Case {
        CTreeNodeInfo* node;
        bool inUse;
        bool editing;
    };
    const Case cases[] = {{picture.get(), true, true},
                          {page.get(), false, true},
                          {hotspot.get(), false, true},
                          {world.channelNode("ch-1"), false, true},
                          {nullptr, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inUse, wnd->canDrop(c.node));
    wnd->setState(YQ::SettingState);
    for (const Case& c : cases)
        EXPECT_EQ(c.editing, wnd->canDrop(c.node));
    wnd->setState(YQ::NormalState);

    // The new window asks for its file and the stored item stays as it was.
    const QD_VIEW_ITEM_RECORD before = *world.view->item(0)->viewItemNode()->GetViewItem();
    world.view->item(0)->setDropNode(picture.get());
    EXPECT_NE(wnd, dynamic_cast<ImageWnd*>(world.view->item(0)->child()));
    EXPECT_EQ(QStringList({"Open image"}), answers.captions);
    EXPECT_EQ(0, memcmp(&before, world.view->item(0)->viewItemNode()->GetViewItem(), sizeof before));
}

TEST(CellWindows, PropertyPanelsWriteTheTextAndDoNothingOnceTheirWindowIsGone)
{
    PageServer server;
    QTemporaryDir dir;
    const QString picture = writePicture(dir.filePath("p.png"), 8, 6);
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0,
                      cells({{0, QD_WEB_VIEW_ITEM, ""}, {1, QD_PICTURE_VIEW_ITEM, ""}}, 4)}});
    Answers answers;
    world.open("v");
    world.view->setState(YQ::SettingState);
    auto* web = dynamic_cast<WebWnd*>(world.view->item(0)->child());
    auto* image = dynamic_cast<ImageWnd*>(world.view->item(1)->child());
    ASSERT_NE(nullptr, web);
    ASSERT_NE(nullptr, image);
    QD_VIEW_ITEM_RECORD* webItem = world.view->item(0)->viewItemNode()->GetViewItem();
    QD_VIEW_ITEM_RECORD* imageItem = world.view->item(1)->viewItemNode()->GetViewItem();

    std::unique_ptr<WebWndProperty> webPanel(dynamic_cast<WebWndProperty*>(web->createPropertyWidget()));
    std::unique_ptr<ImageWndProperty> imagePanel(dynamic_cast<ImageWndProperty*>(image->createPropertyWidget()));
    ASSERT_NE(nullptr, webPanel);
    ASSERT_NE(nullptr, imagePanel);
    EXPECT_EQ("http://127.0.0.1/", webPanel->addressEdit()->text()) << "the stored address";
    EXPECT_EQ("", imagePanel->pathEdit()->text());

    // Cancelled or empty answers change nothing.
    answers.accept = false;
    webPanel->alterButton()->click();
    answers.accept = true;
    answers.address.clear();
    webPanel->alterButton()->click();
    imagePanel->browseButton()->click();
    EXPECT_EQ("http://127.0.0.1/", qd::readText(webItem->itemText));
    EXPECT_EQ("http://127.0.0.1/", webPanel->addressEdit()->text());
    EXPECT_EQ("", qd::readText(imageItem->itemText));

    // A confirmed answer: panel, window and text follow; the kind stays.
    yqViewGroupListModel()->giveupSavingToDatabase();
    answers.address = server.url();
    answers.path = picture;
    webPanel->alterButton()->click();
    imagePanel->browseButton()->click();
    EXPECT_EQ(server.url(), webPanel->addressEdit()->text());
    EXPECT_EQ(server.url(), web->webAddress());
    EXPECT_EQ(server.url().toStdString(), qd::readText(webItem->itemText));
    EXPECT_EQ(QD_WEB_VIEW_ITEM, webItem->itemKind);
    EXPECT_EQ(picture, imagePanel->pathEdit()->text());
    EXPECT_EQ(picture, image->imagePath());
    EXPECT_EQ(picture.toStdString(), qd::readText(imageItem->itemText));
    EXPECT_EQ(QD_PICTURE_VIEW_ITEM, imageItem->itemKind);
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
    EXPECT_EQ("Select image file", answers.captions.last());

    // The window goes while the dialog is open: nothing is written.
    answers.address = "http://127.0.0.1:1/late";
    answers.path = dir.filePath("late.png");
    answers.onDialog = [&] {
        world.view->item(0)->findChild<QPushButton*>()->click();
        world.view->item(1)->findChild<QPushButton*>()->click();
        waitForDeletes();
    };
    webPanel->alterButton()->click();
    imagePanel->browseButton()->click();
    EXPECT_EQ(server.url().toStdString(), qd::readText(webItem->itemText));
    EXPECT_EQ(picture.toStdString(), qd::readText(imageItem->itemText));

    // With the windows gone no dialog is even offered.
    answers.onDialog = nullptr;
    const int asked = answers.asked;
    webPanel->alterButton()->click();
    imagePanel->browseButton()->click();
    EXPECT_EQ(asked, answers.asked);
}

TEST(CellWindows, AStoredHotSpotIsAnOrangeFramedIdleTileThatFollowsTheCellsSelection)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cells({{0, QD_HOTSPOT_VIEW_ITEM, "ch-1"}}, 4)}});
    world.open("v");
    auto* hot = dynamic_cast<HotPlayWnd*>(world.view->item(0)->child());
    ASSERT_NE(nullptr, hot);
    QPointer<VideoWnd> tile = hot->videoWnd();
    ASSERT_TRUE(tile);
    EXPECT_EQ(VideoWnd::CellTile, tile->videoWndType());
    EXPECT_EQ(nullptr, tile->initNode()) << "the tile is never given a channel";
    EXPECT_EQ("", std::string(tile->info()->channelGuid));
    EXPECT_EQ(QRect(2, 2, hot->width() - 4, hot->height() - 4), tile->geometry());

    const QImage shot = hot->grab().toImage();
    const QRgb orange = qRgb(255, 165, 0);
    for (QPoint p : {QPoint(shot.width() / 2, 0), QPoint(0, shot.height() / 2),
                     QPoint(shot.width() - 1, shot.height() / 2), QPoint(shot.width() / 2, shot.height() - 1)})
        EXPECT_EQ(orange, shot.pixel(p) | 0xff000000u) << p.x() << "," << p.y();

    world.view->setSelectedWndIndex(0);
    EXPECT_TRUE(tile->isClicked());
    world.view->setSelectedWndIndex(1);
    EXPECT_FALSE(tile->isClicked());

    // Opening another view removes the window through its tile.
    QPointer<HotPlayWnd> gone = hot;
    world.send(YQ::NotifyOpenView, nullptr);
    waitForDeletes();
    EXPECT_FALSE(tile);
    EXPECT_FALSE(gone);
}

TEST(PictureLoader, TheHeadersSizeIsCheckedBeforeDecoding)
{
    QByteArray small;
    {
        QBuffer b(&small);
        b.open(QIODevice::WriteOnly);
        QImage(3, 2, QImage::Format_RGB32).save(&b, "PNG");
    }
    QByteArray truncated = small.left(small.size() / 2);
    struct Case {
        QByteArray bytes;
        PictureLoader::Result result;
    };
    const Case cases[] = {
        {small, PictureLoader::Loaded},
        {pngHeader(16384, 1), PictureLoader::NotAPicture}, // within the limits, nothing to decode
        {pngHeader(16385, 1), PictureLoader::TooLarge},
        {pngHeader(8192, 8193), PictureLoader::TooLarge},
        {pngHeader(20000, 20000), PictureLoader::TooLarge},
        // Decoded, this screen filled a quarter of a gigabyte for seconds.
        {gifScreen(5121, 12927), PictureLoader::TooLarge},
        // One frame of 1 x 0, on a screen 1 x 51915 high.
        {QByteArray::fromBase64("R0lGODlhAQDLylBN/yyA0yAkUE0AAAEAADs="), PictureLoader::TooLarge},
        {truncated, PictureLoader::NotAPicture},
        {QByteArray(), PictureLoader::NotAPicture},
        {QByteArray("GIF89a"), PictureLoader::NotAPicture},
    };
    for (const Case& c : cases) {
        QBuffer buffer(const_cast<QByteArray*>(&c.bytes));
        buffer.open(QIODevice::ReadOnly);
        QImage image;
        EXPECT_EQ(c.result, PictureLoader::load(&buffer, &image)) << c.bytes.size();
        EXPECT_EQ(c.result == PictureLoader::Loaded, !image.isNull());
    }
    EXPECT_EQ(PictureLoader::NotAPicture, PictureLoader::load(QStringLiteral("/nonexistent/x.png"), nullptr));
}
