/*
 * Builds a page from a title bar and the device widget below it, and mirrors the calls it receives
 * to an observer. init, unInit and setNotify each report first and then hand the call on to
 * PageWidget, which does the actual handling. The widgets are children of the page, so Qt deletes
 * them with it.
 */
#include "YqDeviceMgrPage.h"

#include "AddDevicesWidget.h"

#include <PageCallObserver.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

YqDeviceMgrPage::YqDeviceMgrPage(QWidget* parent) : PageWidget(parent)
{
    auto* header = new QFrame(this);
    header->setFixedHeight(37);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFrameShape(QFrame::Box);
    header->setFrameShadow(QFrame::Plain);
    header->setObjectName(QStringLiteral("pageHeaderFrame"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 4, 6, 4);
    headerLayout->setSpacing(0);
    auto* title = new QLabel(tr("Device Management"), header);
    title->setObjectName(QStringLiteral("pageHeaderText"));
    headerLayout->addWidget(title);

    _body = new AddDevicesWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(_body);
}

YqDeviceMgrPage::~YqDeviceMgrPage() = default;

YQ::_PageData YqDeviceMgrPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::DeviceManagementPage;
    data.name = tr("Device Management");
    data.viewNode = nullptr;
    data.carousel = false;
    data.independentWindow = false;
    return data;
}

void YqDeviceMgrPage::trace(const char* what, int type, int value) const
{
    PageCallObserver::report(YQ::DeviceManagementPage, what, type, value);
}

void YqDeviceMgrPage::init(YQ::TabType tab, YQ::StateType state, void* context)
{
    // Reported before the base class acts, so the observer hears of the call ahead of its effects.
    trace("init", tab, state);
    PageWidget::init(tab, state, context);
}

void YqDeviceMgrPage::unInit(void* context)
{
    trace("unInit", 0, 0);
    PageWidget::unInit(context);
}

void YqDeviceMgrPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    // A null notification has no type to report, yet it still goes on to the base class.
    if (notification != nullptr)
        trace("setNotify", notification->type, 0);
    PageWidget::setNotify(notification);
}
