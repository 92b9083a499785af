// The device page when the client SDK refuses its LAN searches (no end
// report ever comes, so the page puts its busy indicator away itself), and
// what it offers each kind of user.
#include <AddDevicesWidget.h>
#include <YqDeviceMgrPage.h>

#include "ClientContent.h"

#include <NetDeviceSearcher.h>
#include <YqLogic.h>

#include <QLabel>
#include <QMovie>
#include <QPushButton>

#include <gtest/gtest.h>

// The page is built without the test plug-ins, first with no client prepared and then once for
// each kind of user. The first test checks that a search which never starts leaves neither a
// visible busy label nor a running movie. The second builds a fresh client and page per case and
// reads which buttons are enabled. In both, the page is destroyed before YqLogic is shut down.
TEST(DevicePageWithoutSdk, ARefusedSearchLeavesNoBusyIndicator)
{
    {
        YqDeviceMgrPage page;
        EXPECT_FALSE(yqNetDeviceSearcher()->isSearching());
        EXPECT_TRUE(page.body()->busyLabel()->isHidden());
        ASSERT_NE(page.body()->busyMovie(), nullptr);
        EXPECT_NE(QMovie::Running, page.body()->busyMovie()->state());
        EXPECT_TRUE(page.body()->onlineSummary()->text().startsWith("Online Devices    ( Devices:0,"));
    }
    YqLogic::instance()->unInit();
}

TEST(DevicePageRights, ChangesAreOfferedToAdministratorsWithTheManagementRight)
{
    const struct {
        int type;
        bool right;
        bool offered;
    } cases[] = {
        {QD_USER_SUPER, true, true},     {QD_USER_ADMINISTRATOR, true, true},
        {QD_USER_ADMINISTRATOR, false, false}, {QD_USER_OPERATOR, true, false},
        {QD_USER_OPERATOR, false, false},
    };
    // Only the type and the management right vary between the cases: an operator is offered no
    // change even with the right, and an administrator needs it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.right ? " with" : " without"));
        CClientContent content = yqtest::deviceContent(1, 1);
        qd::writeText(content.user.guid, "user-1");
        content.user.userType = c.type;
        content.user.rights.ManagementAccess = c.right ? 1 : 0;
        yqtest::TestClient client(content);
        {
            // The inner block ends the page before unInit, while the client lasts until the end of
            // the case.
            YqDeviceMgrPage page;
            AddDevicesWidget* body = page.body();
            for (QPushButton* button : {body->addButton(), body->editButton(), body->deleteButton(),
                                        body->addToButton()})
                EXPECT_EQ(c.offered, button->isEnabled()) << button->text().toStdString();
            EXPECT_TRUE(body->refreshButton()->isEnabled()) << "anyone may search";
        }
        YqLogic::instance()->unInit();
    }
}
