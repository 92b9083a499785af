#include "YqParamSettingPage.h"

YqParamSettingPage::YqParamSettingPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::OptionsPage;
    data.name = tr("Options");
    data.independentWindow = true;
    setPageData(data);
}

YqParamSettingPage::~YqParamSettingPage() = default;
