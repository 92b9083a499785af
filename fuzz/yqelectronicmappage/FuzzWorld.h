// What both map fuzzers stand on: an offscreen application, a client
// object holding a device tree of three cameras and maps with items, the
// process-wide e-map tree loaded from it, modal windows answered at once
// (boxes with "Cancel", dialogs rejected or accepted by the input),
// notifications and debug lines dropped.
#pragma once

#include <IClientUiElement.h>
#include <ModalRunner.h>

#include <EMapTree.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>

#include <QApplication>
#include <QDialog>

#include <cstdlib>
#include <memory>
#include <string>

namespace map_fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

inline QD_EMAP_INFO map(const std::string& guid, const std::string& parent, int type, const char* x, const char* y)
{
    QD_EMAP_INFO m;
    qd::zeroFill(m);
    qd::writeText(m.mapGuid, guid);
    qd::writeText(m.parentMapGuid, parent);
    qd::writeText(m.mapName, "map " + guid);
    qd::writeText(m.posX, x);
    qd::writeText(m.posY, y);
    m.zoom = 12;
    m.mapType = static_cast<__enumQdEMapType>(type);
    return m;
}

inline QD_EMAP_ITEM_PARAM camera(const std::string& guid, const std::string& mapGuid, const std::string& channel)
{
    QD_EMAP_ITEM_PARAM i;
    qd::zeroFill(i);
    qd::writeText(i.itemGuid, guid);
    qd::writeText(i.mapGuid, mapGuid);
    qd::writeText(i.refGuid, channel);
    qd::writeText(i.posX, "113.3");
    qd::writeText(i.posY, "23.1");
    i.itemType = QD_EMAP_ITEM_CAMERA;
    return i;
}

// Picture map p (region r holding camera c2, camera c1) and GIS map g
// (region q holding camera c4, camera c3).
inline CClientContent content()
{
    CClientContent c;
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, "dev");
    qd::writeText(device.name, "Device");
    c.devices.push_back(device);
    for (int i = 1; i <= 3; ++i) {
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, "ch-" + std::to_string(i));
        qd::writeText(channel.deviceGuid, "dev");
        qd::writeText(channel.name, "Cam " + std::to_string(i));
        c.channels.push_back(channel);
    }
    c.maps = {map("p", "", QD_EMAP_PICTURE, "", ""), map("r", "p", QD_EMAP_PICTURE, "10", "20"),
              map("g", "", QD_EMAP_GIS, "113.275", "23.117"), map("q", "g", QD_EMAP_PICTURE, "113.27", "23.11")};
    c.mapItems = {camera("c1", "p", "ch-1"), camera("c2", "r", "ch-2"), camera("c3", "g", "ch-1"),
                  camera("c4", "q", "ch-3")};
    return c;
}

class World {
public:
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzzer";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        // The views' debug lines (a blank page's script errors) would drown
        // the fuzzer's own.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        m_client = CClient::CreateInstence();
        m_client->SetContent(content());
        emap_page::ModalRunner::setRunner([this](QDialog& dialog) {
            if (acceptDialogs)
                dialog.accept();
            else
                dialog.reject();
        });
        IClientUiElement::setNotifyCallBack([](const YQ::_NOTIFY_PARAM*, void*) { return 0; }, nullptr);
        reload();
    }

    void reload() { yqEMapTree()->create(); }
    EMapTreeNode* node(const char* guid) { return yqEMapTree()->findNode(guid, EMapDataGuid, nullptr); }
    CClient* client() { return m_client; }

    bool acceptDialogs = false;

private:
    std::unique_ptr<QApplication> m_app;
    CClient* m_client = nullptr;
};

} // namespace map_fuzz
