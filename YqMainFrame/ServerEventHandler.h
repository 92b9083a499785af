// What the main window does with the client's server events once logged
// in: alarms the user subscribed to go into the alarm list and to every
// workspace, the recording status and the service state raise or lower the
// notice strip, device state changes go to the left bar. GUI thread only.
#pragma once

#include <qd/QdRecords.h>

#include <QString>

#include <functional>

class WorkspaceSet;
class YqLeftBar;

class ServerEventHandler
{
public:
    struct Notices {
        std::function<void(const QString& title, const QString& text)> show;
        std::function<void()> hide;
    };

    ServerEventHandler(YqLeftBar* leftBar, const WorkspaceSet& workspaces, Notices notices);

    void handle(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);

private:
    void toWorkspaces(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);

    YqLeftBar* _leftBar;
    const WorkspaceSet& _workspaces;
    Notices _notices;
};
