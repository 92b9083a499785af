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
    case 2:
        return new PlayPage(parent);
    case 13:
        return new YqNvrPlayPage(parent);
    case 14:
        return new YqExportListPage(parent);
    case 15:
        return new YqAlarmListPage(parent);
    case 16:
        return new YqViewSetupPage(parent);
    case 17:
        return new YqParamSettingPage(parent);
    case 18:
        return new YqDeviceMgrPage(parent);
    case 19:
        return new YqStoreSchedulePage(parent);
    case 20:
        return new YqUserMgrPage(parent);
    case 22:
        return new YqElectronicMapPage(parent);
    case 23:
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
