#include "YqDeviceMgrPage.h"

YqDeviceMgrPage::YqDeviceMgrPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::DeviceManagementPage;
    data.name = tr("Device Management");
    data.independentWindow = false;
    setPageData(data);
}

YqDeviceMgrPage::~YqDeviceMgrPage() = default;
