/*
 * Sorts server events by their type number and sends each to its targets: the alarm list, the
 * workspaces, the left bar or the notice callbacks. handle does the sorting in one switch, and
 * toWorkspaces repeats an event to each workspace in the set, where the workspace itself decides
 * whether its page gets it. Types without a case are dropped silently. No state is kept between
 * events, so a notice stays up until a later event or something else takes it down.
 */
#include "ServerEventHandler.h"

#include "WorkspaceSet.h"

#include <AlarmModel.h>
#include <QdRightHelper.h>
#include <YqLeftBar.h>
#include <YqLogic.h>
#include <qd/QdBase.h>

#include <QCoreApplication>

#include <Logsmith/Logsmith.h>

#include <utility>

// The set is kept as a reference and the left bar as a bare pointer, so both must outlive this
// object.
ServerEventHandler::ServerEventHandler(YqLeftBar* leftBar, const WorkspaceSet& workspaces, Notices notices)
    : _leftBar(leftBar), _workspaces(workspaces), _notices(std::move(notices))
{
}

void ServerEventHandler::handle(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    switch (eventInfo->type) {
    case 207:
    case 213:
        Jw_Write_Log(600, "MainWindow::onEventReceived", "invalid message type %d", eventInfo->type);
        return;
    case 300: {
        const auto* alarm = static_cast<const __tagQdAlarmData*>(eventInfo->data);
        if (alarm == nullptr)
            return;
        char channel[sizeof(alarm->channelGuid)] = {};
        qd::writeText(channel, qd::readText(alarm->channelGuid));
        // Without this right the alarm reaches neither the alarm list nor a workspace.
        if (!QdRightHelper::haveRight(channel, YQ::SubscriptionAlarm)) {
            qDebug("Received Alarm,But No SubscriptionAlarm");
            return;
        }
        yqAlarmModel()->addAlarm(alarm);
        toWorkspaces(eventInfo, eventNum, channelIndex);
        return;
    }
    case 301: {
        const auto* status = static_cast<const __tagQdRecordingStatus*>(eventInfo->data);
        if (status == nullptr)
            return;
        // Disk state 3 ends at the notice and is not passed on; other states take the notice down
        // and go to the workspaces.
        if (status->diskState == 3) {
            _notices.show(QCoreApplication::translate("MainWindow", "Warning!"),
                          QCoreApplication::translate("MainWindow", "Server Disk is Full!"));
            return;
        }
        _notices.hide();
        toWorkspaces(eventInfo, eventNum, channelIndex);
        return;
    }
    case 302:
        _leftBar->setEvent(eventInfo, eventNum, channelIndex);
        return;
    case 152:
        _notices.show(QCoreApplication::translate("MainWindow", "Error!"),
                      QCoreApplication::translate(
                          "MainWindow",
                          "Wardex service is stoped,video storage and device status are not working properly!"));
        return;
    case 151:
        _notices.hide();
        return;
    default:
        return;
    }
}

void ServerEventHandler::toWorkspaces(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    _workspaces.forEach([&](PagePannel* pannel) { pannel->setEvent(eventInfo, eventNum, channelIndex); });
}
