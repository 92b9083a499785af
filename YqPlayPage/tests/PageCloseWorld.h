// The world of the pages-closing tests: the simulated device with one
// recorded file on each of its first two channels, reached directly through
// the client SDK and the real display bridge, a client object logged in to
// the SDK's server plug-in, fake tiles in the camera cells, and the export
// queue and late search results watched. Pages closed while their work is
// still out must see nothing of it; run under the sanitizers, these show any
// late call into freed memory.
#pragma once

#include <FakeWnd.h>
#include <GridWorld.h>

#include <DeviceSim.h>
#include <H264Clip.h>

#include <ClientParams.h>
#include <ClientWorld.h>
#include <ExportModel.h>
#include <LayoutItem.h>
#include <PageWidget.h>
#include <PlayView.h>
#include <RecordMgr.h>
#include <YqLogic.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTemporaryDir>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace page_close {

// The device keeps its wall-clock time 8 hours east, as the tests' zone.
inline constexpr uint32_t kEast8 = 8 * 3600;
inline constexpr uint32_t kT0 = 1700000000;
inline constexpr int kFps = 25;
inline constexpr uint32_t kFileSeconds = 8;
inline constexpr uint32_t kExportSeconds = 4;
// An unanswered record search ends with this.
inline constexpr int kSearchTimeoutMs = 1500;

// Record-search results the client dropped because their manager was gone,
// and those it took and queued for the GUI thread.
inline std::atomic<int> g_dropped{0};
inline std::atomic<int> g_queued{0};
inline QtMessageHandler g_previousHandler = nullptr;

inline void countDropped(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains("RecordMgr invalid"))
        ++g_dropped;
    if (text.startsWith("addRecord(),guid:"))
        ++g_queued;
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}

inline bool ended(const YQ::_EXPORT_TASK* task)
{
    return task->State != YQ::WaitingState && task->State != YQ::ExportingState;
}

inline std::vector<const YQ::_EXPORT_TASK*> tasks()
{
    std::vector<const YQ::_EXPORT_TASK*> all;
    ExportModel* model = yqExportModel();
    for (int row = 0; row < model->rowCount(); ++row)
        all.push_back(static_cast<const YQ::_EXPORT_TASK*>(model->index(row, 5).internalPointer()));
    return all;
}

inline bool allEnded()
{
    const std::vector<const YQ::_EXPORT_TASK*> all = tasks();
    for (const YQ::_EXPORT_TASK* task : all) {
        if (!ended(task))
            return false;
    }
    return !all.empty();
}

// Seconds written, as the list shows them: the download's thread moves the
// task's current time, which only the model reads safely.
inline unsigned secondsDone(int row)
{
    ExportModel* model = yqExportModel();
    return model->data(model->index(row, 4)).toUInt();
}

inline bool anyExporting()
{
    const std::vector<const YQ::_EXPORT_TASK*> all = tasks();
    for (size_t row = 0; row < all.size(); ++row) {
        if (all[row]->State == YQ::ExportingState && secondsDone(static_cast<int>(row)) > 0)
            return true;
    }
    return false;
}

// The simulated device with one recorded file on each of its first two
// channels, reached directly through the client SDK and the real display
// bridge; a client object logged in to the SDK's server plug-in, with the
// device's four cameras (the first two exportable) in one shared view;
// fake tiles in the camera cells.
class PageCloseWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_params.isValid());
        ASSERT_TRUE(m_exports.isValid());
        ClientParams::setDefaultFolder(m_params.path());
        ClientParams().setConnectDeviceDirectly(true);
        g_dropped = 0;
        g_previousHandler = qInstallMessageHandler(countDropped);

        devicesim::DeviceSettings settings;
        settings.playbackFps = kFps;
        m_device = std::make_unique<devicesim::DeviceSim>(settings);
        devicesim::H264Clip clip;
        ASSERT_TRUE(clip.Load(sdk_test::clipPath()));
        m_device->SetClip(clip);
        for (uint8_t channel = 0; channel < 2; ++channel) {
            devicesim::Recording recording;
            recording.channel = channel;
            recording.fileNumber = channel + 1u;
            recording.start = kT0 + kEast8;
            recording.stop = kT0 + kFileSeconds + kEast8;
            recording.name = "file" + std::to_string(channel + 1) + ".h264";
            recording.frames = static_cast<int>(kFileSeconds) * kFps;
            m_device->AddRecording(recording);
        }
        ASSERT_TRUE(m_device->Start());

        sdk_test::SdkOptions options;
        options.device = testing_support::binDir() + "/libZULAccess.so";
        options.display = sdk_test::realDisplayPath();
        options.requestTimeoutMs = kSearchTimeoutMs;
        options.downloadDataTimeoutMs = 3000;
        m_world = std::make_unique<yq_test::ClientWorld>(content(), true, options);
        ASSERT_EQ(0, m_world->sdk().initResult());
        ASSERT_TRUE(m_world->loggedIn());
        m_client = m_world->client();

        LayoutItem::setWindowMaker([](int kind, LayoutItem* cell) -> IChild* {
            if (kind != QD_CAMERA_VIEW_ITEM)
                return LayoutItem::makeDefaultWindow(kind, cell);
            return new FakeWnd(kind, cell);
        });
        for (const std::string guid : {"ch-1", "ch-2"})
            m_channels.push_back(yq_test::channel(guid, "dev-1", "Cam"));
        for (__tagQdChannelParam& channel : m_channels)
            m_channelPtrs.push_back(&channel);
    }
    void TearDown() override
    {
        QWhatsThis::hideText();
        // The queue outlives every page: what is still out ends with it.
        YqLogic::ReleaseInstance();
        LayoutItem::setWindowMaker(nullptr);
        m_world.reset();
        if (m_device != nullptr)
            m_device->Stop();
        qInstallMessageHandler(g_previousHandler);
        ClientParams::setDefaultFolder(QString());
    }

    CClientContent content() const
    {
        CClientContent c;
        c.login = sdk_test::serverRecord("login-key");
        __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-1");
        device.port = m_device->Port();
        device.port2 = m_device->Port();
        device.channelCount = 4;
        qd::writeText(device.password, "123456");
        c.devices = {device};
        for (int i = 0; i < 4; ++i) {
            __tagQdChannelParam channel = yq_test::channel("ch-" + std::to_string(i + 1), "dev-1", "Cam");
            channel.number = i;
            c.channels.push_back(channel);
            if (i >= 2)
                continue;
            __tagQdUserChannelRights rights;
            qd::zeroFill(rights);
            qd::writeText(rights.channelGuid, "ch-" + std::to_string(i + 1));
            qd::writeText(rights.userGuid, "user-1");
            rights.Access = 1;
            rights.AviExport = 1;
            rights.VideoBrowse = 1;
            c.channelRights.push_back(rights);
        }
        qd::zeroFill(c.user);
        qd::writeText(c.user.guid, "user-1");
        qd::writeText(c.user.userName, "operator");
        c.user.rights.SharedViews = 1;
        c.user.rights.ViewBrowse = 1;
        c.viewGroups.push_back(grid_test::viewGroup(1, {{"lobby", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, grid_test::cameras(4)}}));
        return c;
    }

    static void notify(PageWidget* page, YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = type;
        notification.data = data;
        page->setNotify(&notification);
    }
    // A search of ch-1 and ch-2 answered with pieces (and queued on the
    // page's record manager) before the page goes, or never answered so that
    // its time-out comes after: openSearching makes a page and starts its
    // search, watched names a part that must go with it. The page sees none
    // of the answers; the late ends are dropped.
    template <class Page>
    void searchOutlivesThePage(const std::vector<__tagQdRecordElementParam>& pieces,
                               const std::function<std::unique_ptr<Page>()>& openSearching,
                               const std::function<QObject*(Page*)>& watched)
    {
        struct Case {
            const char* name;
            sdk_test::When when;
            bool queuedBeforeClose;
        };
        const Case cases[] = {
            {"answered, queued before the page goes", sdk_test::When::Later, true},
            {"never answered: the time-out comes after the page is gone", sdk_test::When::Never, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_world->server().setRecords(pieces, c.when);
            g_dropped = 0;
            g_queued = 0;
            std::unique_ptr<Page> page = openSearching();
            QPointer<QObject> part = watched(page.get());
            QPointer<RecordMgr> records = yqRecordMgr(page->playView());
            int answers = 0;
            QObject::connect(records.data(), &RecordMgr::recordDataChangeded, [&] { ++answers; });
            // The GUI thread runs no events while the plug-in answers from
            // its own thread.
            for (int i = 0; c.queuedBeforeClose && g_queued.load() < 2 && i < 1000; ++i)
                QThread::msleep(5);
            EXPECT_EQ(c.queuedBeforeClose ? 2 : 0, g_queued.load());
            close(page);
            EXPECT_TRUE(part.isNull());
            EXPECT_TRUE(records.isNull()) << "the view's record manager dies with its view";
            if (!c.queuedBeforeClose) {
                ASSERT_TRUE(yq_test::waitFor([] { return g_dropped.load() == 2; }, 4 * kSearchTimeoutMs))
                    << "each channel's late end is dropped, seen: " << g_dropped.load();
            }
            yq_test::spin(300);
            EXPECT_EQ(0, answers);
            EXPECT_EQ(c.queuedBeforeClose ? 0 : 2, g_dropped.load());
        }
    }

    // The page takes down its view and bar as the host does before it
    // deletes it; the posted deletes of its cells run too.
    template <class Page>
    static void close(std::unique_ptr<Page>& page)
    {
        page->unInit(nullptr);
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_params;
    QTemporaryDir m_exports;
    std::unique_ptr<devicesim::DeviceSim> m_device;
    std::unique_ptr<yq_test::ClientWorld> m_world;
    CClient* m_client = nullptr;
    std::vector<__tagQdChannelParam> m_channels;
    std::vector<__tagQdChannelParam*> m_channelPtrs;
};

} // namespace page_close
