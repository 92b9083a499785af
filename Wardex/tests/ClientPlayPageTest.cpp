// The play page in the program: the seeded view filled with the device's
// four cameras plays live, and on the playback tab the page waits for a
// time with every cell stopped.
#include "PlayPageTest.h"

#include <Screenshot.h>

#include <gtest/gtest.h>

#include <string>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

const char* const kTitleLabels = "videoWndTitleBar/QLabel";

class ClientPlayPageTest : public PlayPageTest {
protected:
    void SetUp() override { startPlayWorld(Road::ThroughServer); }
};

TEST_F(ClientPlayPageTest, ThePlaybackTabStopsTheLiveCells)
{
    openFullView();
    if (HasFatalFailure())
        return;
    toPlaybackTab();
    if (HasFatalFailure())
        return;
    // Every live stream ends: no cell says "Real" any more.
    ASSERT_TRUE(m_places->waitGone("widget", kTitleLabels, "Real", kUiTime)) << m_client->errorOutput();
    EXPECT_EQ(m_places->find("widget", kTitleLabels, "No play").size(), static_cast<size_t>(kChannels));
    Screenshot::ofScreen(m_display.display(), "play-page-playback-tab");
}

} // namespace
