#include "YqExportListPage.h"

YqExportListPage::YqExportListPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::ExportListPage;
    data.name = tr("Export List");
    data.independentWindow = true;
    setPageData(data);
}

YqExportListPage::~YqExportListPage() = default;
