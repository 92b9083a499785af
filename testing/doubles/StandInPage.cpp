/*
 * Each recorded call goes through record(), which appends it to the page's own list and then
 * reports it to the installed observer, so both hold the same calls in the same order. The tab,
 * state and mode setters run the base class first, so its stored values are already current when
 * the observer hears of the call.
 */
#include "StandInPage.h"

#include <PageCallObserver.h>

#include <algorithm>

StandInPage::StandInPage(const YQ::_PageData& data, QWidget* parent) : PageWidget(parent), _data(data)
{
}

StandInPage::~StandInPage() = default;

YQ::_PageData StandInPage::pageData() const
{
    return _data;
}

void StandInPage::setPageData(const YQ::_PageData& data)
{
    _data = data;
}

const std::vector<StandInPage::Call>& StandInPage::calls() const
{
    return _calls;
}

int StandInPage::count(const QString& what) const
{
    // Compares the whole name, unlike PageCallLog::count, which matches the start of a line.
    return static_cast<int>(
        std::count_if(_calls.begin(), _calls.end(), [&what](const Call& call) { return call.what == what; }));
}

std::vector<int> StandInPage::notifyTypes() const
{
    std::vector<int> types;
    for (const Call& call : _calls) {
        if (call.what == QLatin1String("setNotify"))
            types.push_back(call.type);
    }
    return types;
}

void StandInPage::setMenu(QMenu* menu)
{
    _menu = menu;
}

QMenu* StandInPage::menu()
{
    return _menu;
}

void StandInPage::init(YQ::TabType tab, YQ::StateType state, void*)
{
    // Stores both values directly instead of through setTab() and setState(), which would add two
    // more entries to the list.
    _tab = tab;
    _state = state;
    record(QStringLiteral("init"), tab, state);
}

void StandInPage::unInit(void*)
{
    record(QStringLiteral("unInit"), 0, 0);
}

void StandInPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    // A null notification leaves no trace, neither in the list nor in the observer.
    if (notification == nullptr)
        return;
    int command = 0;
    // The data pointer is untyped, so it is read as a toolbar command only for that type; other
    // notifications, and a toolbar one without data, record 0.
    if (notification->type == YQ::NotifyToolBarCommand && notification->data != nullptr)
        command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data)->command;
    record(QStringLiteral("setNotify"), notification->type, command);
}

void StandInPage::setEvent(const QD_EVENT_INFO* event, int, int channelIndex)
{
    // A null event is still recorded, with type 0; the event count is dropped.
    record(QStringLiteral("setEvent"), event != nullptr ? event->type : 0, channelIndex);
}

void StandInPage::preSetTab()
{
    record(QStringLiteral("preSetTab"), 0, 0);
}

void StandInPage::setTab(YQ::TabType tab)
{
    PageWidget::setTab(tab);
    record(QStringLiteral("setTab"), 0, tab);
}

void StandInPage::setState(YQ::StateType state)
{
    PageWidget::setState(state);
    record(QStringLiteral("setState"), 0, state);
}

void StandInPage::setMode(YQ::ModeType mode)
{
    PageWidget::setMode(mode);
    record(QStringLiteral("setMode"), 0, mode);
}

// Reported as the real pages report: a test watching the window reads one
// log for every page.
void StandInPage::record(const QString& what, int type, int value)
{
    _calls.push_back(Call{what, type, value});
    // The page type is read at each call, so calls after setPageData() are reported under the new
    // page's number.
    PageCallObserver::report(_data.pageType, qUtf8Printable(what), type, value);
}
