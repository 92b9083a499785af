// The stand-in page: the record it reports and the calls it records and
// reports.
#include "StandInPage.h"

#include "PageCallLog.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Fills in only the page type and the name, the two fields these tests compare.
YQ::_PageData record(int type, const QString& name)
{
    YQ::_PageData data;
    data.pageType = type;
    data.name = name;
    return data;
}

} // namespace

TEST(StandInPage, ReportsTheRecordItHoldsAndTheMenuItIsGiven)
{
    StandInPage page(record(4, "Export List"), nullptr);
    EXPECT_EQ(4, page.pageData().pageType);
    EXPECT_EQ("Export List", page.pageData().name);
    // Replaces the whole record, so both type and name must change together.
    page.setPageData(record(9, "Store Schedule"));
    EXPECT_EQ(9, page.pageData().pageType);
    EXPECT_EQ("Store Schedule", page.pageData().name);

    EXPECT_EQ(nullptr, page.menu());
    QMenu menu;
    page.setMenu(&menu);
    EXPECT_EQ(&menu, page.menu());
    EXPECT_TRUE(page.calls().empty()) << "asking for the record or the menu is not a call";
}

TEST(StandInPage, RecordsEveryCallInOrderWithItsValues)
{
    // Installed before the first call on the page, since the comparison below needs line i of the
    // log to belong to call i of the page.
    PageCallLog log;
    StandInPage page(record(1, "Live View"), nullptr);
    page.init(YQ::PlayBackTab, YQ::SettingState, nullptr);
    // init() has to set what the base class's tab() and state() return, not just record its
    // arguments.
    EXPECT_EQ(YQ::PlayBackTab, page.tab());
    EXPECT_EQ(YQ::SettingState, page.state());

    // The command's number is the value expected of the first notification: type 7 with 22 gives
    // "page 1 setNotify 7 22" in the log.
    YQ::_TOOLBAR_COMMAND command{};
    command.command = 22;
    YQ::_NOTIFY_PARAM toolBar;
    toolBar.type = YQ::NotifyToolBarCommand;
    toolBar.data = &command;
    YQ::_NOTIFY_PARAM openView;
    openView.type = YQ::NotifyOpenView;
    YQ::_NOTIFY_PARAM emptyToolBar;
    emptyToolBar.type = YQ::NotifyToolBarCommand; // no command record: value 0
    QD_EVENT_INFO event{};
    event.type = 302;

    page.setNotify(&toolBar);
    page.setNotify(&openView);
    page.setNotify(&emptyToolBar);
    // Must add nothing: twelve calls are made from init() to the last unInit(), but only eleven
    // entries are expected.
    page.setNotify(nullptr);
    // The middle argument, 1, appears in no expected entry; the 3 is the channel index, recorded
    // as the value.
    page.setEvent(&event, 1, 3);
    page.preSetTab();
    page.setTab(YQ::RealPlayTab);
    page.setState(YQ::NormalState);
    page.setMode(YQ::CarouselMode);
    page.unInit(nullptr);
    page.unInit(nullptr);

    struct Expected {
        const char* what;
        int type;
        int value;
    };
    // The values are written as plain numbers, so they also pin the enumerators: PlayBackTab is 2,
    // SettingState 1, RealPlayTab 1, NormalState 0 and CarouselMode 2.
    const Expected expected[] = {
        {"init", 2, 1},      {"setNotify", 7, 22}, {"setNotify", 8, 0}, {"setNotify", 7, 0},
        {"setEvent", 302, 3}, {"preSetTab", 0, 0}, {"setTab", 0, 1},    {"setState", 0, 0},
        {"setMode", 0, 2},   {"unInit", 0, 0},     {"unInit", 0, 0},
    };
    // Stops the test on a different size, because the loop indexes calls() by the positions of the
    // expected table.
    ASSERT_EQ(std::size(expected), page.calls().size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Adds the index to a failure message, which would otherwise not tell which entry
        // differed.
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].what, page.calls()[i].what);
        EXPECT_EQ(expected[i].type, page.calls()[i].type);
        EXPECT_EQ(expected[i].value, page.calls()[i].value);
        // Reported as the real pages report their calls.
        ASSERT_LT(i, static_cast<size_t>(log.lines().size()));
        EXPECT_EQ(QStringLiteral("page 1 %1 %2 %3").arg(expected[i].what).arg(expected[i].type).arg(expected[i].value),
                  log.lines()[static_cast<int>(i)]);
    }
    // The loop proves only that the log has enough lines; this rules out extra ones.
    EXPECT_EQ(static_cast<int>(std::size(expected)), log.lines().size());
    // The two 7s are the toolbar notifications with and without a command, around the 8 of the
    // opened view; the null one is absent.
    EXPECT_EQ((std::vector<int>{7, 8, 7}), page.notifyTypes());
    EXPECT_EQ(3, page.count("setNotify"));
    EXPECT_EQ(2, page.count("unInit"));
    // A longer name must not match the three "setNotify" entries.
    EXPECT_EQ(0, page.count("setNotifyX"));
    // The later setters replaced what init() stored: the tab went from PlayBackTab to RealPlayTab
    // and the state from SettingState to NormalState.
    EXPECT_EQ(YQ::RealPlayTab, page.tab());
    EXPECT_EQ(YQ::NormalState, page.state());
    EXPECT_EQ(YQ::CarouselMode, page.mode());
}
