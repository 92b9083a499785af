// The map page tests' world: a client object (logged in to the client SDK's
// server test plug-in) holding four cameras and two maps, a router standing
// in for the main window's (every notification is recorded and handed to
// the receiver within the call), and the page's modal windows answered
// from the test: questions from a list of answers, result boxes with their
// button, add-map dialogs by a handler.
#pragma once

#include <ClientWorld.h>

#include <DialogAnswerer.h>

#include <EMapTree.h>
#include <EMapTreeNode.h>
#include <IClientUiElement.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Texts as text in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace map_test {

inline QD_EMAP_INFO mapRecord(const std::string& guid, const std::string& name, const std::string& parent = "",
                              int type = QD_EMAP_PICTURE)
{
    QD_EMAP_INFO m;
    qd::zeroFill(m);
    qd::writeText(m.mapGuid, guid);
    qd::writeText(m.parentMapGuid, parent);
    qd::writeText(m.mapName, name);
    m.mapType = static_cast<__enumQdEMapType>(type);
    return m;
}

inline QD_EMAP_ITEM_PARAM cameraRecord(const std::string& guid, const std::string& map, const std::string& channel,
                                       const std::string& x, const std::string& y)
{
    QD_EMAP_ITEM_PARAM i;
    qd::zeroFill(i);
    qd::writeText(i.itemGuid, guid);
    qd::writeText(i.mapGuid, map);
    qd::writeText(i.refGuid, channel);
    qd::writeText(i.displayName, "stored " + guid);
    qd::writeText(i.posX, x);
    qd::writeText(i.posY, y);
    i.itemType = QD_EMAP_ITEM_CAMERA;
    return i;
}

// A picture of one colour.
inline QString writePicture(const QString& path, const QColor& colour, int width = 200, int height = 120)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
    return path;
}

// The GUIDs of the maps the tests give pictures to. A map's picture is
// copied into emap/pic/ beside the test programs under the map's GUID, and
// every test process shares that folder: each process has GUIDs of its own.
inline std::string ownGuid(const char* name)
{
    return name + std::string("-") + std::to_string(QCoreApplication::applicationPid());
}
inline const std::string& plant()
{
    static const std::string guid = ownGuid("pm");
    return guid;
}
inline const std::string& hall()
{
    static const std::string guid = ownGuid("rg");
    return guid;
}

// "Plant" (plant(), a picture map showing picture) with camera it-1 (ch-1 at
// 10,20) and region "Hall" (hall() at 50,40) holding camera it-2 (ch-2);
// "City" (gm-1, a GIS map at 113.275, 23.117, zoom 15) with camera it-3
// (ch-3 at 113.3, 23.12).
inline CClientContent mapContent(const QString& picture = QString())
{
    CClientContent c = yq_test::content(4);
    QD_EMAP_INFO plantMap = mapRecord(plant(), "Plant");
    qd::writeText(plantMap.imagePath, picture.toStdString());
    QD_EMAP_INFO hallMap = mapRecord(hall(), "Hall", plant());
    qd::writeText(hallMap.posX, "50");
    qd::writeText(hallMap.posY, "40");
    QD_EMAP_INFO city = mapRecord("gm-1", "City", "", QD_EMAP_GIS);
    qd::writeText(city.posX, "113.275");
    qd::writeText(city.posY, "23.117");
    city.zoom = 15;
    c.maps = {plantMap, hallMap, city};
    c.mapItems = {cameraRecord("it-1", plant(), "ch-1", "10", "20"), cameraRecord("it-2", hall(), "ch-2", "0", "0"),
                  cameraRecord("it-3", "gm-1", "ch-3", "113.3", "23.12")};
    return c;
}

struct Sent {
    int type;
    const void* data;
};

// A tool-bar command as the main window hands it on.
inline void sendCommand(IClientUiElement& to, int command)
{
    YQ::_TOOLBAR_COMMAND record{};
    record.command = command;
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyToolBarCommand;
    n.data = &record;
    to.setNotify(&n);
}

class MapWorld {
public:
    explicit MapWorld(const CClientContent& content = mapContent()) : m_world(content, true)
    {
        EXPECT_TRUE(m_world.loggedIn());
        IClientUiElement::setNotifyCallBack(&MapWorld::route, this);
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Dialog),
                       [this](const AskedDialog&) { return DialogAnswer::handle([this](QDialog& d) { run(d); }); });
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Message),
                       [this](const AskedDialog& box) { return answer(box); });
    }
    ~MapWorld()
    {
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        // The models and the e-map tree are bound to this world's client.
        YqLogic::ReleaseInstance();
        removePictureCopies();
    }
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    CClient* client() { return m_world.client(); }
    // Where notifications go besides the record.
    void setReceiver(IClientUiElement* receiver) { m_receiver = receiver; }

    EMapTreeNode* node(const std::string& guid)
    {
        return yqEMapTree()->findNode(QString::fromStdString(guid), EMapDataGuid, nullptr);
    }
    CTreeNodeInfo* channel(const std::string& guid) { return yq_test::channelNodeIn(client(), guid); }
    std::vector<int> sentTypes() const
    {
        std::vector<int> types;
        for (const Sent& s : sent)
            types.push_back(s.type);
        return types;
    }
    std::vector<const void*> sentData(int type) const
    {
        std::vector<const void*> out;
        for (const Sent& s : sent) {
            if (s.type == type)
                out.push_back(s.data);
        }
        return out;
    }

    std::vector<Sent> sent;
    // Answers to questions in turn: 0 "Ok", 1 "Cancel".
    std::deque<int> answers;
    // Texts of every box shown, questions and results, in turn.
    std::vector<std::string> boxes;
    // Fills and ends an add-map dialog; without one dialogs are cancelled.
    std::function<void(QDialog&)> dialogHandler;
    int dialogs = 0;

private:
    // The private copies of this process's map pictures go with the world.
    static void removePictureCopies()
    {
        QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic"));
        for (const std::string& guid : {plant(), hall()}) {
            const QString pattern = QString::fromStdString(guid) + QStringLiteral(".*");
            for (const QString& copy : folder.entryList({pattern}, QDir::Files))
                folder.remove(copy);
        }
    }
    void run(QDialog& dialog)
    {
        ++dialogs;
        if (dialogHandler)
            dialogHandler(dialog);
    }
    DialogAnswer answer(const AskedDialog& box)
    {
        boxes.push_back(box.text.toStdString());
        if (box.buttons.size() == 1)
            return DialogAnswer::pressIndex(0);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << box.text.toStdString();
            return DialogAnswer::cancel();
        }
        const QString wanted = answers.front() == 0 ? QStringLiteral("Ok") : QStringLiteral("Cancel");
        answers.pop_front();
        return DialogAnswer::press(wanted);
    }

    static int route(const YQ::_NOTIFY_PARAM* n, void* user)
    {
        auto* self = static_cast<MapWorld*>(user);
        self->sent.push_back({n->type, n->data});
        if (self->m_receiver != nullptr)
            self->m_receiver->setNotify(n);
        return 0;
    }

    yq_test::ClientWorld m_world;
    DialogAnswerer m_dialogs;
    IClientUiElement* m_receiver = nullptr;
};

} // namespace map_test
