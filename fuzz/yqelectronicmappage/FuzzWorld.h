// What both map fuzzers stand on: an offscreen application, a client
// object holding a device tree of three cameras and maps with items, the
// process-wide e-map tree loaded from it, modal windows answered at once
// (boxes with "Cancel", dialogs rejected or accepted by the input),
// notifications and debug lines dropped.
#pragma once

#include <IClientUiElement.h>
#include <DialogService.h>
#include <DialogServiceInstallation.h>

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

// Boxes closed without a choice; dialogs accepted or rejected at once, as
// the world says.
class Dialogs : public DialogService
{
public:
    explicit Dialogs(const bool& accept) : m_accept(accept) {}
    int ask(QWidget*, const DialogMessage&) override { return -1; }
    bool askText(QWidget*, const QString&, const QString&, QString*) override { return false; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return QString(); }
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    int run(QDialog& dialog) override
    {
        if (m_accept)
            dialog.accept();
        else
            dialog.reject();
        return dialog.result();
    }
    bool openFolder(const QString&) override { return false; }

private:
    const bool& m_accept;
};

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
        IClientUiElement::setNotifyCallBack([](const YQ::_NOTIFY_PARAM*, void*) { return 0; }, nullptr);
        reload();
    }

    void reload() { yqEMapTree()->create(); }
    EMapTreeNode* node(const char* guid) { return yqEMapTree()->findNode(guid, EMapDataGuid, nullptr); }
    CClient* client() { return m_client; }

    bool acceptDialogs = false;

private:
    Dialogs m_dialogs{acceptDialogs};
    DialogServiceInstallation m_installed = DialogService::install(m_dialogs);
    std::unique_ptr<QApplication> m_app;
    CClient* m_client = nullptr;
};

} // namespace map_fuzz
