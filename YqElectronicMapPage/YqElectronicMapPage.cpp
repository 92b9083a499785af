#include "YqElectronicMapPage.h"

namespace {

constexpr int kCommandViewMap = 22;
constexpr int kCommandEditMap = 23;

} // namespace

YqElectronicMapPage::YqElectronicMapPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::EMapPage;
    data.name = tr("Electronic Map");
    data.independentWindow = false;
    setPageData(data);
}

YqElectronicMapPage::~YqElectronicMapPage() = default;

void YqElectronicMapPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    StandInPage::setNotify(notification);
    if (notification == nullptr || notification->type != YQ::NotifyToolBarCommand || notification->data == nullptr)
        return;
    const int command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data)->command;
    if (command == kCommandViewMap)
        setState(YQ::NormalState);
    else if (command == kCommandEditMap)
        setState(YQ::SettingState);
}
