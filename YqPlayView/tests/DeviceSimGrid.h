// A play view of real tiles against the simulated device, for tests on an X
// display: devicesim started with the test's arguments, the real client SDK
// (the direct device plug-in and the display bridge) under a client object
// holding one device at devicesim's port with channels "ch-0".. (the
// channel number is the index), tiles told to connect straight to the
// device, rights control off, and a play view of a fixed size in a shown
// window.
#pragma once

#include "GridWorld.h"

#include <DeviceSimProcess.h>
#include <TestPaths.h>

#include <ClientParams.h>
#include <IClientUiElement.h>
#include <LayoutItem.h>
#include <PlayView.h>
#include <QdRightHelper.h>
#include <VideoWnd.h>
#include <YqLogic.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace grid_test {

// The simulated device's per-channel clips (fixture channel_clips).
inline std::string channelClips()
{
    return testing_support::workDir() + "/media/channels";
}

inline std::string simChannel(int number)
{
    return "ch-" + std::to_string(number);
}

class DeviceSimGrid {
public:
    DeviceSimGrid() = default;
    ~DeviceSimGrid() { stop(); }
    DeviceSimGrid(const DeviceSimGrid&) = delete;
    DeviceSimGrid& operator=(const DeviceSimGrid&) = delete;

    // Starts the device with deviceArgs ("--channels" is added from
    // channels), the SDK and the client object holding views, and shows a
    // play view on tab. False, with the reason in failure(), when a piece
    // did not start.
    bool start(const std::vector<std::string>& deviceArgs, int channels, const std::vector<ViewSpec>& views,
               YQ::TabType tab)
    {
        std::vector<std::string> args = deviceArgs;
        args.insert(args.end(), {"--port", "0", "--channels", std::to_string(channels)});
        if (!m_device.Start(args))
            return fail("devicesim did not start: " + m_device.Output());
        if (!m_params.isValid())
            return fail("no settings folder");
        ClientParams::setDefaultFolder(m_params.path());
        ClientParams().setConnectDeviceDirectly(true);
        QdRightHelper::_enableRightControl = false;
        sdk_test::SdkOptions options;
        options.display = sdk_test::realDisplayPath();
        options.device = testing_support::binDir() + "/libZULAccess.so";
        m_world = std::make_unique<yq_test::ClientWorld>(content(channels, views), true, options);
        if (m_world->sdk().initResult() != 0)
            return fail("the client SDK did not start");
        IClientUiElement::setNotifyCallBack(&DeviceSimGrid::record, this);
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 800);
        m_parent->move(0, 0);
        view = new PlayView(m_parent.get());
        view->setGeometry(0, 0, 800, 800);
        m_parent->show();
        view->init(tab, YQ::NormalState, view);
        return true;
    }

    // Stops the tiles, then the client side, then the device, whatever of
    // them started; safe to call twice. False when the device did not end
    // cleanly.
    bool stop()
    {
        if (view != nullptr)
            view->unInit(view);
        m_parent.reset();
        view = nullptr;
        // Tiles go by deferred delete, releasing their SDK windows.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        if (m_world) {
            m_world.reset();
            YqLogic::ReleaseInstance();
        }
        ClientParams::setDefaultFolder(QString());
        QdRightHelper::_enableRightControl = true;
        return m_device.Stop();
    }

    CTreeNodeInfo* viewNode(const std::string& guid) { return viewNodeIn(m_world->client(), guid); }

    void send(YQ::NotifyType type, const void* data) { notifyView(view, type, data); }
    void open(const std::string& guid)
    {
        grid_test::openWhole(view, [&] { send(YQ::NotifyOpenView, viewNode(guid)); });
    }
    VideoWnd* tileIn(int index) const { return dynamic_cast<VideoWnd*>(view->item(index)->child()); }

    wardex_testing::DeviceSimProcess& device() { return m_device; }
    const std::string& failure() const { return m_failure; }

    PlayView* view = nullptr;

private:
    bool fail(const std::string& why)
    {
        m_failure = why;
        return false;
    }

    CClientContent content(int channels, const std::vector<ViewSpec>& views) const
    {
        CClientContent c;
        c.login = sdk_test::serverRecord("login-key");
        __tagQdDeviceParam device =
            sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-sim");
        device.port = m_device.Port();
        device.port2 = m_device.Port();
        qd::writeText(device.password, "123456");
        qd::writeText(device.name, "Simulated device");
        c.devices.push_back(device);
        for (int i = 0; i < channels; ++i) {
            __tagQdChannelParam channel = yq_test::channel(simChannel(i), "dev-sim", "Sim " + std::to_string(i));
            channel.number = i;
            c.channels.push_back(channel);
        }
        qd::zeroFill(c.user);
        qd::writeText(c.user.guid, "user-1");
        qd::writeText(c.user.userName, "operator");
        c.user.rights.SharedViews = 1;
        c.viewGroups.push_back(viewGroup(1, views));
        return c;
    }

    // The property panel owns what it is given.
    static int record(const YQ::_NOTIFY_PARAM* n, void*)
    {
        if (n != nullptr && n->type == YQ::NotifyPropertyPanel)
            delete static_cast<QWidget*>(const_cast<void*>(n->data));
        return 0;
    }

    wardex_testing::DeviceSimProcess m_device;
    QTemporaryDir m_params;
    std::unique_ptr<yq_test::ClientWorld> m_world;
    std::unique_ptr<QWidget> m_parent;
    std::string m_failure;
};

} // namespace grid_test
