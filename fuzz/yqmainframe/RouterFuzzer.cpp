// The logged-in main window fed random notifications, tool-bar commands,
// tab requests and server events, with well-typed or null data, as pages,
// bars and the shared-data library raise them. Commands that open a modal
// box (log-out, About) are left out: they wait for the operator.
#include "MainWindow.h"
#include "PagePannel.h"

#include <ClientParams.h>
#include <IClientUiElement.h>
#include <QdEventHelper.h>
#include <TabWidget.h>
#include <qd/QdBase.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>
#include <yq/YqRecords.h>

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Built once at start-up and never deleted, so the window keeps its tabs and state from one input
// to the next; what an input does can depend on those run before it.
struct World {
    QApplication* app = nullptr;
    QTemporaryDir params;
    MainWindow* window = nullptr;
    QdEventHelper relay;
    IClientUiElement sender;
    CTreeNodeInfo* view = nullptr;
    __tagQdChannelParam channel{};
};

World* g_world = nullptr;

// One user with one channel-rights row, for ch-1 only. The row's userGuid must equal the user's
// guid, as both name the same user.
CClientContent content()
{
    CClientContent c;
    qd::writeText(c.user.guid, "user-1");
    qd::writeText(c.user.userName, "operator");
    c.user.rights.SharedViews = 1;
    c.user.rights.PrivateViews = 1;
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    qd::writeText(rights.channelGuid, "ch-1");
    qd::writeText(rights.userGuid, "user-1");
    rights.SubscriptionAlarm = 1;
    c.channelRights.push_back(rights);
    return c;
}

// data is only borrowed: callers pass locals that are gone soon after this returns.
void notify(int type, const void* data)
{
    YQ::_NOTIFY_PARAM notification;
    notification.type = static_cast<YQ::NotifyType>(type);
    notification.data = data;
    g_world->sender.notify(&notification);
}

// The type decides what data must point to, so each case builds the payload of its own type; a new
// case with the wrong one would have the receiver read foreign memory.
void raiseNotification(uint8_t code, uint8_t arg, bool null)
{
    // Gives 0 to 41; code 49, for instance, becomes 7, a tool-bar command.
    const int type = code % 42;
    if (null) {
        notify(type, nullptr);
        return;
    }
    World& w = *g_world;
    switch (type) {
    case 1: {
        QStringList notice;
        // No entries up to three, with markup characters and a path in each text.
        for (int i = 0; i < arg % 4; ++i)
            notice << QString("entry %1 <&'\"> /tmp/x").arg(i);
        notify(type, &notice);
        return;
    }
    case 3:
    case 30: {
        const bool on = (arg & 1) != 0;
        notify(type, &on);
        return;
    }
    case 5:
    case 16:
    case 17: {
        const int value = arg % 8;
        notify(type, &value);
        return;
    }
    case 32: {
        const int mode = arg % 4;
        notify(type, &mode);
        return;
    }
    case 7: {
        YQ::_TOOLBAR_COMMAND command;
        // argument stays null for every command but 12.
        std::memset(&command, 0, sizeof(command));
        command.command = arg % 30;
        // An arg of 51 gives command 21, sent as 22, with layoutType 0 and value 1.
        if (command.command == 0 || command.command == 21)
            command.command = 22;
        command.layoutType = arg % 17;
        command.value = arg % 5;
        // Declared outside the if so that the pointer still holds during notify.
        QDateTime when = QDateTime::currentDateTime();
        if (command.command == 12)
            command.argument = &when;
        notify(type, &command);
        return;
    }
    case 8:
    case 13:
    case 14:
    case 10:
        notify(type, w.view);
        return;
    case 11:
    case 12: {
        // Empty, one node, or the same node twice: arg 5 gives two equal pointers.
        std::vector<CTreeNodeInfo*> nodes(arg % 3, w.view);
        notify(type, &nodes);
        return;
    }
    case 20: {
        std::vector<__tagQdChannelParam*> channels(arg % 3, &w.channel);
        notify(type, &channels);
        return;
    }
    case 21:
        notify(type, &w.channel);
        return;
    case 29: {
        YQ::_PageData data;
        data.pageType = arg % 12;
        notify(type, &data);
        return;
    }
    // These types get null even when the input did not ask for it.
    default:
        notify(type, nullptr);
        return;
    }
}

// Only 300, 301 and 302 carry a record; the other types go out with null data whatever the flag
// says.
void raiseEvent(uint8_t code, uint8_t arg, bool null)
{
    static const int kTypes[] = {300, 301, 302, 151, 152, 207, 213, 201, 1, 3, 10};
    QD_EVENT_INFO event;
    std::memset(&event, 0, sizeof(event));
    event.type = kTypes[code % (sizeof(kTypes) / sizeof(kTypes[0]))];
    // All three records live at function scope, so event.data stays valid through the send.
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    // ch-1 has a rights row in content(), ch-2 has none.
    qd::writeText(alarm.channelGuid, (arg & 1) != 0 ? "ch-1" : "ch-2");
    __tagQdRecordingStatus status;
    qd::zeroFill(status);
    status.diskState = arg % 4;
    __tagQdOnlineStatus online;
    qd::zeroFill(online);
    online.status = (arg & 1) != 0 ? 1 : 3;
    qd::writeText(online.channel_guid, "ch-1");
    if (!null) {
        if (event.type == 300)
            event.data = &alarm;
        else if (event.type == 301)
            event.data = &status;
        else if (event.type == 302)
            event.data = &online;
    }
    g_world->relay.sendEventInfoToMainThread(&event, 1, 0);
}

void requestTab(uint8_t op, uint8_t arg)
{
    MainWindow& w = *g_world->window;
    TabWidget* tabs = w.tabWidget();
    // An empty tab bar would make the modulo divide by zero; it gets index 0, which then names no
    // tab.
    const int index = tabs->count() == 0 ? 0 : arg % tabs->count();
    if (op == 2)
        w.onTabCloseRequested(index);
    else if (op == 3)
        w.onTabIndependentRequested(index);
    else if (op == 4)
        w.onTabAddRequested();
    else
        tabs->setCurrentIndex(index);
}

// Bounded: a long input does not pile up tabs and windows.
void trim()
{
    MainWindow& w = *g_world->window;
    // Ends only if each request really takes a tab away.
    while (w.tabWidget()->count() > 6)
        w.onTabCloseRequested(0);
    // A copy of the list, since closing a window may change the one the main window keeps.
    const QList<PagePannel*> detached = w.independentPannels();
    // Past three, all are closed, not just the surplus.
    if (detached.size() > 3) {
        for (PagePannel* pannel : detached)
            pannel->close();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_world = new World();
    g_world->app = new QApplication(*argc, *argv);
    // Set before the first ClientParams and the window, so settings go to the temporary folder.
    ClientParams::setDefaultFolder(g_world->params.path());
    ClientParams().setLastViewNodeGuid("none");
    CClient::CreateInstence()->SetContent(content());
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, "view-1");
    qd::writeText(view.name, "Lobby");
    g_world->view = CTreeNodeInfo::CreateNode(8, &view, 1);
    // The same guid as the rights row in content().
    qd::writeText(g_world->channel.guid, "ch-1");
    g_world->window = new MainWindow(nullptr);
    g_world->window->init();
    QObject::connect(&g_world->relay, &QdEventHelper::eventReceived, g_world->window, &MainWindow::onEventReceived);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four bytes a step: operation, code, argument, null flag. At most 64 steps; a shorter tail is
    // ignored. Bytes 8, 49, 2, 0 send tool-bar command 2 with data.
    for (size_t i = 0; i + 4 <= size && i < 4 * 64; i += 4) {
        const uint8_t op = data[i] % 8;
        const bool null = (data[i + 3] & 1) != 0;
        if (op == 0)
            raiseNotification(data[i + 1], data[i + 2], null);
        else if (op == 1)
            raiseEvent(data[i + 1], data[i + 2], null);
        else
            requestTab(op, data[i + 1]);
        // Queued work runs before trim() counts tabs and windows.
        QCoreApplication::processEvents();
        trim();
    }
    // With no event loop running, processEvents() leaves deleteLater() objects waiting; this frees
    // them before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
