// The view setup page in the program, used as an operator uses it: opened
// from the tool bar, a 2x2 view made from the new-view menu and named in
// its row, a camera dragged from the page's device tree onto a cell, the
// view's carousel switched on at 25 s, and Save; the view, its cells and
// the camera's cell are then read back from the configuration database. A
// screenshot of the page after the save is kept.
#include "LiveViewTest.h"

#include <Screenshot.h>

#include <qd/QdEnums.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wardex_testing::WidgetPlace;

namespace {

const int kChannels = 4;
const char* const kViewName = "Lobby corner";

class ClientViewSetupTest : public LiveViewTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        logInToChannels(kChannels);
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    void clickEntry(const std::string& menu, const std::string& entry)
    {
        WidgetPlace item;
        ASSERT_TRUE(waitFor("item", menu, entry, &item)) << menu << " " << entry << "\n" << m_client->errorOutput();
        click(item);
    }
};

TEST_F(ClientViewSetupTest, AViewBuiltOnThePageIsSavedWithItsNameLayoutCameraAndCarousel)
{
    WidgetPlace button;
    ASSERT_TRUE(waitFor("widget", "viewSetupBtn", "", &button));
    click(button);
    ASSERT_TRUE(waitFor("tab", "", "View Setup")) << m_client->errorOutput();

    WidgetPlace add;
    ASSERT_TRUE(waitFor("widget", "addViewBtn", "", &add));
    click(add);
    clickEntry("newViewsMenu", "4:3");
    if (HasFatalFailure())
        return;
    clickEntry("QMenu", "2x2");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor("row", "viewsList", "New view(2x2)")) << m_client->errorOutput();

    // The new view's row is open for its name.
    ASSERT_TRUE(m_input.focus(m_main));
    ASSERT_TRUE(m_input.key({"ctrl+a"}));
    ASSERT_TRUE(m_input.type(kViewName));
    ASSERT_TRUE(m_input.key({"Return"}));
    ASSERT_TRUE(waitFor("row", "viewsList", kViewName)) << m_client->errorOutput();

    WidgetPlace page;
    ASSERT_TRUE(waitFor("widget", "viewSetupPage", "", &page));
    std::vector<WidgetPlace> cells = waitCells(page.place, 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    WidgetPlace camera;
    ASSERT_TRUE(waitFor("row", "cameraTree", "Simulated device_3", &camera)) << m_client->errorOutput();
    drag(camera, cells[1]);
    ASSERT_TRUE(waitFor("widget", "saveBtn", "Save")) << "the drop is an edit\n" << m_client->errorOutput();

    WidgetPlace carousel;
    ASSERT_TRUE(waitFor("widget", "enableCarouselCheckBox", "", &carousel));
    click(carousel);
    WidgetPlace time;
    ASSERT_TRUE(waitFor("widget", "carouselTimeBox", "", &time));
    click(time);
    ASSERT_TRUE(m_input.key({"ctrl+a"}));
    ASSERT_TRUE(m_input.type("25"));
    ASSERT_TRUE(m_input.key({"Tab"}));

    WidgetPlace save;
    ASSERT_TRUE(waitFor("widget", "saveBtn", "Save", &save));
    click(save);
    ASSERT_TRUE(m_places->waitGone("widget", "saveBtn", "Save", kUiTime)) << m_client->errorOutput();
    wardex_testing::Screenshot::ofScreen(m_display.display(), "view-setup-saved");

    const std::string where = " from viewinfo where DisplayName = '" + std::string(kViewName) + "'";
    const std::string view = sql("select ViewGuid as v" + where);
    ASSERT_FALSE(view.empty()) << "no saved view named " << kViewName;
    EXPECT_EQ(sql("select ViewLayoutType as v" + where), std::to_string(QD_LAYOUT_2X2));
    EXPECT_EQ(sql("select ViewScaleType as v" + where), std::to_string(QD_ASPECT_4_3));
    EXPECT_EQ(sql("select EnableCarousel as v" + where), "1");
    EXPECT_EQ(sql("select ShowTime as v" + where), "25");
    // New views go into the user's private view group.
    EXPECT_EQ(sql("select g.ViewGroupType as v from viewgroupinfo g join groupinfo f on f.ViewGroupInfoGuid = g.Guid "
                  "join viewinfo w on w.GroupGuid = f.GroupGuid where w.ViewGuid = '" + view + "'"),
              "3");

    const std::string items = " from viewitem where ViewInfoGuid = '" + view + "'";
    EXPECT_EQ(sql("select count(*) as v" + items), "4") << "an item for every cell";
    EXPECT_EQ(sql("select group_concat(ItemNumber order by ItemNumber) as v" + items), "0,1,2,3");
    EXPECT_EQ(sql("select count(*) as v" + items + " and ViewItemType = 1"), "1");
    const std::string cell = sql("select Guid as v" + items + " and ItemNumber = 1");
    EXPECT_EQ(sql("select ViewItemType as v" + items + " and ItemNumber = 1"), "1");
    const std::string channel = sql("select Guid as v from channel where DisplayName = 'Simulated device_3'");
    ASSERT_FALSE(channel.empty());
    EXPECT_EQ(sql("select CameraGuid as v from viewiteminfo where ViewItemGuid = '" + cell + "'"), channel);
}

} // namespace
