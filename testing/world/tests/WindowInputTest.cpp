// A real Qt window on a private Xvfb server, driven as the client's page
// tests drive the client: found by title, typed into and clicked with
// xdotool, and shot with ffmpeg; the shots are read back pixel by pixel.
#include "ProgramRun.h"
#include "Screenshot.h"
#include "WindowLookup.h"
#include "XdoTool.h"
#include "XvfbServer.h"

#include <TestPaths.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace wardex_testing;

namespace {

// Bounds on events, far beyond what an idle machine takes: a probe built
// with the race detector starts slowly on a loaded machine.
constexpr std::chrono::seconds kWait{60};
const QColor kGround(0x3a, 0x6e, 0xa5);

bool near(const QColor& seen, const QColor& expected)
{
    return std::abs(seen.red() - expected.red()) <= 4 && std::abs(seen.green() - expected.green()) <= 4 &&
           std::abs(seen.blue() - expected.blue()) <= 4;
}

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (findProgram("Xvfb").empty() || !XdoTool::installed() || findProgram("ffmpeg").empty())
            GTEST_SKIP() << "Xvfb, xdotool or ffmpeg is not installed";
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        ProgramOptions options;
        options.environment = {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"};
        options.captureOutput = true;
        ASSERT_TRUE(probe.start({testing_support::workDir() + "/world_probe_window", "Probe window 7", "300"}, options));
        lookup = std::make_unique<WindowLookup>(server.display());
        ASSERT_TRUE(lookup->connected());
        window = lookup->find("window 7", kWait);
        ASSERT_NE(window, 0u) << "no window titled 'Probe window 7' appeared";
    }

    XvfbServer server{"640x480x24"};
    ProgramRun probe;
    std::unique_ptr<WindowLookup> lookup;
    unsigned long window = 0;
};

TEST_F(WindowInput, FoundByTitleWhereItWasPlaced)
{
    WindowGeometry geometry;
    ASSERT_TRUE(lookup->geometry(window, geometry));
    EXPECT_EQ(40, geometry.x);
    EXPECT_EQ(30, geometry.y);
    EXPECT_EQ(320, geometry.width);
    EXPECT_EQ(200, geometry.height);
    EXPECT_EQ(0u, lookup->find("no such title", std::chrono::milliseconds(200)));
}

TEST_F(WindowInput, KeysAndClicksArrive)
{
    XdoTool input(server.display());
    ASSERT_TRUE(input.focus(window));
    ASSERT_TRUE(input.type("wardex 42"));
    ASSERT_TRUE(input.key({"BackSpace", "shift+a"}));
    EXPECT_TRUE(probe.waitForOutput("text:wardex 4A\n", kWait)) << probe.output();
    EXPECT_FALSE(Screenshot::ofWindow(server.display(), window, "typed").empty());
    // The button's middle, in window coordinates.
    ASSERT_TRUE(input.click(window, 80, 100));
    EXPECT_TRUE(probe.waitForOutput("clicked\n", kWait)) << probe.output();
}

TEST_F(WindowInput, ScreenshotsShowTheWindow)
{
    std::string shot = Screenshot::ofWindow(server.display(), window, "window");
    ASSERT_FALSE(shot.empty());
    EXPECT_NE(std::string::npos, shot.find("/artefacts/WindowInput.ScreenshotsShowTheWindow/window.png")) << shot;
    QImage image(QString::fromStdString(shot), "PNG");
    ASSERT_FALSE(image.isNull()) << shot << " is no PNG";
    EXPECT_EQ(QSize(320, 200), image.size());
    // The ground right of the button, and the line edit's white field.
    EXPECT_TRUE(near(image.pixelColor(250, 150), kGround)) << image.pixelColor(250, 150).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(200, 35), Qt::white)) << image.pixelColor(200, 35).name().toStdString();

    std::string screen = Screenshot::ofScreen(server.display(), "screen");
    QImage whole(QString::fromStdString(screen), "PNG");
    ASSERT_FALSE(whole.isNull()) << screen;
    EXPECT_EQ(QSize(640, 480), whole.size());
    EXPECT_TRUE(near(whole.pixelColor(40 + 250, 30 + 150), kGround));
    EXPECT_FALSE(near(whole.pixelColor(500, 400), kGround)) << "the window is not where it was placed";

    // A rectangle past the screen's edge is cut to the screen.
    std::string corner = Screenshot::ofArea(server.display(), {600, 440, 100, 100}, "corner");
    QImage cut(QString::fromStdString(corner), "PNG");
    EXPECT_EQ(QSize(40, 40), cut.size());
}

} // namespace
