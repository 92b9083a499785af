#include "YqViewSetupPage.h"

YqViewSetupPage::YqViewSetupPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::ViewSetupPage;
    data.name = tr("View Setup");
    data.independentWindow = true;
    setPageData(data);
}

YqViewSetupPage::~YqViewSetupPage() = default;
