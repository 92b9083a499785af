#include "YqUserMgrPage.h"

YqUserMgrPage::YqUserMgrPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::UserManagementPage;
    data.name = tr("User Management");
    data.independentWindow = false;
    setPageData(data);
}

YqUserMgrPage::~YqUserMgrPage() = default;
