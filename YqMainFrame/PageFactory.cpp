/*
 * Turns a notification into a new page. The type decides: opening a view makes a play page, a
 * tool-bar command goes through forCommand, and a tab change makes a page only for the map tab.
 * forCommand asks the installed maker first and falls back to its own switch. The maker is the
 * only state kept between calls.
 */
#include "PageFactory.h"

#include <PageWidget.h>
#include <PlayPage.h>
#include <PlayView.h>
#include <YqAlarmListPage.h>
#include <YqDeviceMgrPage.h>
#include <YqElectronicMapPage.h>
#include <YqExportListPage.h>
#include <YqNvrPlayPage.h>
#include <YqParamSettingPage.h>
#include <YqStoreSchedulePage.h>
#include <YqUserMgrPage.h>
#include <YqViewSetupPage.h>

namespace {

// A local static is built on first use and starts as an empty function, which tests false, so
// forCommand goes straight to its switch until a maker is set.
PageFactory::CommandPageMaker& commandPageMaker()
{
    static PageFactory::CommandPageMaker maker;
    return maker;
}

PageWidget* forCommand(const YQ::_TOOLBAR_COMMAND& command, QWidget* parent, YQ::StateType* initState)
{
    if (commandPageMaker()) {
        if (PageWidget* made = commandPageMaker()(command.command, parent))
            return made;
    }
    switch (command.command) {
    case YQ::LayoutCommand:
        return new PlayPage(parent);
    case YQ::RecorderPlaybackCommand:
        return new YqNvrPlayPage(parent);
    case YQ::ExportListCommand:
        return new YqExportListPage(parent);
    case YQ::AlarmListCommand:
        return new YqAlarmListPage(parent);
    case YQ::ViewSetupCommand:
        return new YqViewSetupPage(parent);
    case YQ::OptionsCommand:
        return new YqParamSettingPage(parent);
    case YQ::DeviceManagementCommand:
        return new YqDeviceMgrPage(parent);
    case YQ::StoreScheduleCommand:
        return new YqStoreSchedulePage(parent);
    case YQ::UserManagementCommand:
        return new YqUserMgrPage(parent);
    case YQ::MapViewCommand:
        return new YqElectronicMapPage(parent);
    // Viewing and editing the map share one page class; only the initial state tells them apart.
    case YQ::MapEditCommand:
        *initState = YQ::SettingState;
        return new YqElectronicMapPage(parent);
    default:
        return nullptr;
    }
}

} // namespace

void PageFactory::setCommandPageMaker(CommandPageMaker maker)
{
    commandPageMaker() = std::move(maker);
}

// notification and initState must not be null. The state is set to normal first, so it holds a
// value even when no page is made.
PageWidget* PageFactory::create(const YQ::_NOTIFY_PARAM* notification, QWidget* parent, YQ::StateType* initState)
{
    *initState = YQ::NormalState;
    switch (notification->type) {
    case YQ::NotifyOpenView:
        return new PlayPage(parent);
    case YQ::NotifyToolBarCommand: {
        const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data);
        return command == nullptr ? nullptr : forCommand(*command, parent, initState);
    }
    case YQ::NotifyTabType: {
        const auto* tab = static_cast<const int*>(notification->data);
        if (tab != nullptr && *tab == YQ::EMapTab)
            return new YqElectronicMapPage(parent);
        return nullptr;
    }
    default:
        return nullptr;
    }
}
