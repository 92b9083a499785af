#include "YqStoreSchedulePage.h"

YqStoreSchedulePage::YqStoreSchedulePage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::StoreSchedulePage;
    data.name = tr("Store Schedule");
    data.independentWindow = false;
    setPageData(data);
}

YqStoreSchedulePage::~YqStoreSchedulePage() = default;
