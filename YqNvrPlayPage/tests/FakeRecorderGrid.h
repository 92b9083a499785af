// A play view of sixteen fake tiles in 4x4 over a client object whose one
// device has the channels ch-0 .. ch-15 ("Cam 0" ..): the grid the time
// line's benchmark and fuzz target paint against. The client object is
// the process's and stays.
#pragma once

#include <FakeWnd.h>

#include <LayoutItem.h>
#include <PlayView.h>

#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>

#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<PlayView> fakeRecorderGrid()
{
    constexpr int kChannels = 16;
    CClient* client = CClient::CreateInstence();
    CClientContent content;
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, "dev-1");
    content.devices.push_back(device);
    for (int i = 0; i < kChannels; ++i) {
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, "ch-" + std::to_string(i));
        qd::writeText(channel.deviceGuid, "dev-1");
        qd::writeText(channel.name, "Cam " + std::to_string(i));
        content.channels.push_back(channel);
    }
    client->SetContent(content);
    LayoutItem::setWindowMaker([](int kind, LayoutItem* cell) -> IChild* { return new FakeWnd(kind, cell); });
    auto view = std::make_unique<PlayView>();
    view->resize(800, 600);
    view->init(YQ::PlayBackTab, YQ::NormalState, view.get());
    view->setLayoutType(QD_LAYOUT_4X4, QD_ASPECT_1_1);
    std::vector<CTreeNodeInfo*> cameras =
        CTreeNodeInfo::DeviceTreeToDeviceList(client->GetDeviceTree(), nullptr, TreeNodeType_Channel);
    YQ::_NOTIFY_PARAM fill;
    fill.type = YQ::NotifyAutoFill;
    fill.data = &cameras;
    view->setNotify(&fill);
    return view;
}
