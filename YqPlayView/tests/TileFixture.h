// A video tile over the client SDK with its test plug-ins: the client
// object filled and logged in to the server plug-in, settings in a folder of
// the test's own, rights control off unless a test turns it on, and the
// notifications the tiles raise collected.
#pragma once

#include "ClientWorld.h"
#include "StreamCloser.h"
#include "VideoWnd.h"
#include "VideoWndActionType.h"
#include "VideoWndTitleBar.h"

#include <ClientParams.h>
#include <DialogAnswerer.h>
#include <IClientUiElement.h>
#include <PlayController.h>
#include <QdRightHelper.h>
#include <YqLogic.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tile_test {

using namespace yq_test;

// A channel whose name is no plain folder name.
inline const char* oddChannelName()
{
    // The slash and the dots would step out of a parent folder, and the control byte is not
    // printable. The letter after the escape must not be a hex digit, or the compiler would read
    // it as part of the escape.
    return "../x/\x01y";
}

// Adds ch-9 under dev-1 to the standard content, so that a test can ask cell() for the channel
// with the odd name by its guid.
inline CClientContent tileContent()
{
    CClientContent c = content(2);
    c.channels.push_back(channel("ch-9", "dev-1", oddChannelName()));
    return c;
}

// One notification as collect() copied it. The texts and the flag keep their defaults for other
// types and for a notification without data, so check the type before reading them.
struct Raised {
    int type = 0;
    QStringList texts; // notification 1
    bool flag = false; // notification 30
};

// Tests build tiles with newTile(), cell() or playingCell(), act on them, and read the results
// from the plug-ins' recorded calls and from raised(). The fixture keeps track of the tiles and
// nodes it makes, and a test must not release a node itself.
class TileTest : public ::testing::Test {
protected:
    // The default folder is set before a ClientParams is made, and the callback before the world
    // starts, so that notifications raised during the login are collected too. A failed assertion
    // here skips the test body, but TearDown still runs and has to cope with a world that was not
    // made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ClientParams::setDefaultFolder(m_dir.path());
        ClientParams params;
        params.setLocalRecordFolder(m_dir.path() + "/Record");
        params.setSnapshotFolder(m_dir.path() + "/Picture");
        QdRightHelper::_enableRightControl = false;
        IClientUiElement::setNotifyCallBack(&TileTest::collect, this);
        startWorld(tileContent());
    }

    // The order matters. Tiles hold node pointers, so the nodes are released only after the wait
    // for the tiles' deletion, and the stream closer is drained while the world still exists. The
    // process-wide settings are put back at the end for the tests that follow.
    void TearDown() override
    {
        // A test may have deleted a tile already; its QPointer is then null and is passed over.
        for (QPointer<VideoWnd>& tile : m_tiles) {
            if (tile)
                tile->safeDelete();
        }
        waitForDeletes();
        StreamCloser::instance().drain();
        for (CTreeNodeInfo* node : m_nodes)
            CTreeNodeInfo::ReleaseTreeNode(node);
        m_world.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        YqLogic::ReleaseInstance();
        ClientParams::setDefaultFolder(QString());
        QdRightHelper::_enableRightControl = true;
    }

    // Replaces the world, for tests that need other content. The assertion returns only from this
    // method, so a test body that calls it runs on after a failed login unless it checks for that
    // itself.
    void startWorld(const CClientContent& data)
    {
        // Without this reset the new world would be constructed before the assignment destroyed
        // the old one, and two would exist at once.
        m_world.reset();
        m_world = std::make_unique<ClientWorld>(data, true);
        ASSERT_TRUE(m_world->loggedIn());
    }

    // This and the two accessors below go through the current world, so fetch them again after
    // startWorld().
    sdk_test::TestPluginControl& server() { return m_world->server(); }
    sdk_test::TestPluginControl& device() { return m_world->sdk().plugin(sdk_test::TestRoute::Device); }
    sdk_test::TestDisplayControl& display() { return *m_world->sdk().display(); }
    QString folder() const { return m_dir.path(); }

    CTreeNodeInfo* channelNode(const std::string& guid)
    {
        __tagQdChannelParam record = channel(guid, "dev-1", "");
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &record, 1);
        m_nodes.push_back(node);
        return node;
    }

    // Every item has the same guid, so two of these nodes differ only in channel and stream type.
    // The stream type is an int, cast unchecked, so a test can also pass a value outside the enum.
    CTreeNodeInfo* viewItemNode(const std::string& channelGuid, int streamType)
    {
        QD_VIEW_ITEM_RECORD item;
        qd::zeroFill(item);
        qd::writeText(item.guid, "item-1");
        item.itemKind = 1;
        qd::writeText(item.channelGuid, channelGuid);
        item.streamType = static_cast<__enumQdStreamType>(streamType);
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1);
        m_nodes.push_back(node);
        return node;
    }

    // A tile as a cell makes it, before it has a node.
    VideoWnd* newTile(YQ::TabType tab, bool withBars = true)
    {
        auto* tile = new VideoWnd(withBars, &m_host);
        tile->setTab(tab);
        tile->setState(YQ::NormalState);
        tile->init(tab, YQ::NormalState, nullptr);
        tile->setShow(true);
        tile->setPos(1, 1, 318, 238);
        // Registered here so that TearDown deletes the tile; the QPointer turns null if the tile
        // goes earlier.
        m_tiles.push_back(tile);
        return tile;
    }

    // A tile given a channel node, as a drop gives it: it connects in the
    // live tab.
    VideoWnd* cell(YQ::TabType tab, const std::string& guid = "ch-1")
    {
        VideoWnd* tile = newTile(tab);
        tile->setNode(channelNode(guid), nullptr);
        return tile;
    }

    // In the live tab the node alone starts the stream. In the playback tab the play time is set
    // first, and then the tile is told to play forward from it.
    VideoWnd* playingCell(YQ::TabType tab = YQ::RealPlayTab, const std::string& guid = "ch-1")
    {
        VideoWnd* tile = cell(tab, guid);
        if (tab == YQ::PlayBackTab) {
            yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
            tile->playControl(YQ::PlayControlForward);
        }
        // An ASSERT cannot be used in a function that returns a value, so the tile is returned
        // even if it never played; the message then shows what its overlay said.
        EXPECT_TRUE(waitFor([&] { return tile->isPlaying(); })) << shown(tile).toStdString();
        return tile;
    }

    // Connection attempts of the tile from now on: starts of its worker.
    static std::shared_ptr<std::atomic<int>> attempts(VideoWnd* tile)
    {
        // The lambda holds its own reference, so the counter lives as long as either the caller or
        // the connection needs it.
        auto n = std::make_shared<std::atomic<int>>(0);
        auto* worker = tile->findChild<QThread*>();
        EXPECT_NE(nullptr, worker);
        // The direct connection counts in the thread that emits the signal, without waiting for
        // the test's event loop; hence the atomic. Without a worker the count stays 0.
        if (worker != nullptr)
            QObject::connect(worker, &QThread::started, worker, [n] { ++*n; }, Qt::DirectConnection);
        return n;
    }

    // The overlay text, or "(picture)" while the picture is shown.
    static QString shown(VideoWnd* tile)
    {
        // isHidden() reports the label's own state. isVisible() would also be false whenever the
        // host widget is not on screen.
        return tile->infoLabel()->isHidden() ? QStringLiteral("(picture)") : tile->infoLabel()->text();
    }

    static int count(const std::vector<sdk_test::PluginCall>& calls, const std::string& entry)
    {
        int n = 0;
        for (const sdk_test::PluginCall& call : calls)
            n += call.entry == entry ? 1 : 0;
        return n;
    }

    int displayCount(const std::string& entry)
    {
        int n = 0;
        for (const sdk_test::DisplayCall& call : display().calls())
            n += call.entry == entry ? 1 : 0;
        return n;
    }

    // Copies in order of arrival, so the result does not change when more notifications come in.
    std::vector<Raised> raised(int type) const
    {
        std::vector<Raised> out;
        for (const Raised& r : m_raised) {
            if (r.type == type)
                out.push_back(r);
        }
        return out;
    }

    // Collecting starts in SetUp, so call this just before the action under test to leave out what
    // the login and the tile's start raised.
    void clearRaised() { m_raised.clear(); }

    // Runs action while answering the first modal box it shows; the box's
    // title and text, or empty when none came.
    QStringList answerBox(const std::function<void()>& action)
    {
        // Declared before the answerer and so destroyed after it, because the handler writes to it
        // by reference.
        QStringList seen;
        DialogAnswerer dialogs;
        // The handler must be in place before the action runs, since a modal box blocks until it
        // is answered. A later box is cancelled as well if the handler is called for it, but the
        // first one's texts are kept.
        dialogs.when(DialogAnswerer::ofKind(AskedDialog::Message), [&](const AskedDialog& box) {
            if (seen.isEmpty())
                seen = QStringList{box.title, box.text};
            return DialogAnswer::cancel();
        });
        action();
        return seen;
    }

    // Waits for all tiles of the fixture, not for one: a test that still keeps another tile would
    // wait until waitFor() gives up.
    void waitForDeletes()
    {
        waitFor([&] {
            // Qt does not deliver deferred deletions from a plain processEvents() call, so they
            // are sent explicitly on each round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const QPointer<VideoWnd>& tile : m_tiles) {
                if (tile)
                    return false;
            }
            return true;
        });
    }

    static constexpr unsigned int kPlayBackStart = 1714557600; // 2024-05-01 10:00:00 UTC

    // A widget needs the QApplication to exist, so the test program must create it before any of
    // these tests is constructed.
    QWidget m_host;

private:
    // Static because the callback is a plain function; the fixture comes back through the user
    // pointer given in SetUp. TearDown unregisters it, so no call arrives with a destroyed
    // fixture.
    static int collect(const YQ::_NOTIFY_PARAM* notification, void* user)
    {
        auto* self = static_cast<TileTest*>(user);
        if (notification == nullptr)
            return 0;
        Raised r;
        r.type = notification->type;
        // The data pointer is untyped and the notification's type decides what it points to, so
        // each cast stands behind its own type check. The value is copied for reading after the
        // call has returned.
        if (r.type == YQ::NotifyShowMessage && notification->data != nullptr)
            r.texts = *static_cast<const QStringList*>(notification->data);
        if (r.type == YQ::NotifyTileScale && notification->data != nullptr)
            r.flag = *static_cast<const bool*>(notification->data);
        self->m_raised.push_back(r);
        return 0;
    }

    // Declared before the other private members and so destroyed after them; the folder is removed
    // from disk only then.
    QTemporaryDir m_dir;
    std::unique_ptr<ClientWorld> m_world;
    std::vector<QPointer<VideoWnd>> m_tiles;
    std::vector<CTreeNodeInfo*> m_nodes;
    std::vector<Raised> m_raised;
};

} // namespace tile_test
