// The electronic map page's record and its state following the tool bar.
#include <YqElectronicMapPage.h>

#include <gtest/gtest.h>

namespace {

// Both records live on this stack frame, so the page may use them only until setNotify returns.
void sendCommand(YqElectronicMapPage& page, int command)
{
    YQ::_TOOLBAR_COMMAND record{};
    record.command = command;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyToolBarCommand;
    notification.data = &record;
    page.setNotify(&notification);
}

} // namespace

TEST(ElectronicMapPage, ViewAndEditCommandsSetTheStateOthersDoNot)
{
    YqElectronicMapPage page;
    EXPECT_EQ(7, page.pageData().pageType);
    EXPECT_EQ("Electronic Map", page.pageData().name);
    EXPECT_FALSE(page.pageData().independentWindow);

    page.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    sendCommand(page, 23);
    EXPECT_EQ(YQ::SettingState, page.state());
    // 24 belongs to deleting the shown map and 2 matches none of the page's own commands; neither
    // may leave the edit state.
    sendCommand(page, 24);
    sendCommand(page, 2);
    EXPECT_EQ(YQ::SettingState, page.state());
    sendCommand(page, 22);
    EXPECT_EQ(YQ::NormalState, page.state());

    YQ::_NOTIFY_PARAM tabType;
    tabType.type = YQ::NotifyTabType; // not a command: no state change
    page.setNotify(&tabType);
    EXPECT_EQ(YQ::NormalState, page.state());
    // The commands 23, 24, 2 and 22 account for the four entries of 7, in the order sent, and the
    // tab type for the closing 5.
    EXPECT_EQ((std::vector<int>{7, 7, 7, 7, 5}), page.notifyTypes());
    EXPECT_EQ(2, page.count("setState"));
}
