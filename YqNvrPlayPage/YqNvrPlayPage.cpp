#include "YqNvrPlayPage.h"

YqNvrPlayPage::YqNvrPlayPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::RecorderPlaybackPage;
    data.name = tr("Modality Video");
    data.independentWindow = true;
    setPageData(data);
}

YqNvrPlayPage::~YqNvrPlayPage() = default;
