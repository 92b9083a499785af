// Live pictures in the program's live view from one simulated device whose
// sixteen channels each play a clip of their own flat colour: the seeded
// 4x4 view shows every channel in its cell, through the server host and
// straight from the device, and a camera dragged from the device tree onto
// an empty cell plays there, in the main window and in a detached
// workspace.
#include "LiveViewTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wardex_testing::WidgetPlace;

namespace {

const int kChannels = 16;
const char* const kView4x4 = "Simulated devices 4x4";
const char* const kDefaultView = "Simulated device";

class ClientLiveViewTest : public LiveViewTest {
protected:
    void SetUp() override { startWorld(kChannels, {"--view-4x4"}, road()); }

    virtual Road road() const { return Road::ThroughServer; }
};

class ClientLiveViewRoadTest : public ClientLiveViewTest, public ::testing::WithParamInterface<bool> {
protected:
    Road road() const override { return GetParam() ? Road::Direct : Road::ThroughServer; }
};

TEST_P(ClientLiveViewRoadTest, TheSeededFourByFourViewShowsEveryChannelInItsCell)
{
    WidgetPlace tab;
    openView(kView4x4, tab);
    if (HasFatalFailure())
        return;
    const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), kChannels);
    ASSERT_EQ(cells.size(), static_cast<size_t>(kChannels)) << m_client->errorOutput();
    std::vector<Expected> expected;
    for (int channel = 0; channel < kChannels; ++channel)
        expected.push_back({cells[static_cast<size_t>(channel)].place, channel});
    const bool direct = road() == Road::Direct;
    const std::string wrong = waitPictures(expected, direct ? "live-4x4-view-direct" : "live-4x4-view");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    // The pictures came from whom the program holds its streams with: the
    // device itself, one stream a tile at least, or only the server host.
    const int toDevice = m_client->connectionsTo(m_device.Port());
    const int toServer = m_client->connectionsTo(static_cast<unsigned short>(m_server.Port()));
    if (direct) {
        EXPECT_GE(toDevice, kChannels) << toServer << " to the server host";
    } else {
        EXPECT_EQ(toDevice, 0);
        EXPECT_GT(toServer, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ClientLiveViewRoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& road) {
                             return road.param ? "Direct" : "ThroughServer";
                         });

TEST_F(ClientLiveViewTest, ACameraDroppedOnAnEmptyCellPlaysAlsoInADetachedWorkspace)
{
    // The default view lays out four cells: its first holds the first
    // channel, the other three are empty.
    WidgetPlace tab;
    openView(kDefaultView, tab);
    if (HasFatalFailure())
        return;
    std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    WidgetPlace camera;
    ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_6", &camera));
    drag(camera, cells[1]);
    std::string wrong = waitPictures({{cells[1].place, 5}}, "camera-dropped-in-the-main-window");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

    WidgetPlace detach;
    for (const WidgetPlace& button : m_places->find("widget", "independentBtn")) {
        if (tab.holds(button.centreX(), button.centreY()))
            detach = button;
    }
    ASSERT_FALSE(detach.kind.empty()) << "no detach button on the view's tab";
    click(detach);
    ASSERT_TRUE(m_places->waitGone("tab", "", kDefaultView, kUiTime));
    unsigned long window = m_client->window(kDefaultView, kUiTime);
    ASSERT_NE(window, 0u) << m_client->errorOutput();
    // The new window opens at the screen's corner over the device tree:
    // moved beside the tree, over the main window's empty workspace.
    WidgetPlace leftBar;
    ASSERT_TRUE(waitFor("widget", "leftBar", "", &leftBar));
    ASSERT_TRUE(m_input.move(window, leftBar.place.x + leftBar.place.width + 40, leftBar.place.y + 40));
    cells = waitCells(geometry(window), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_11", &camera));
    drag(camera, cells[2]);
    // The camera dropped before the workspace left goes on playing in it.
    wrong = waitPictures({{cells[1].place, 5}, {cells[2].place, 10}},
                         "camera-dropped-in-the-detached-window");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
}

} // namespace
