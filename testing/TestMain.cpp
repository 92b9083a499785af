// Shared main of every test program: pins the time zone so local-time
// arithmetic is reproducible, and gives Qt tests an application object on the
// offscreen platform unless the test run chose a platform (Xvfb tests use xcb).
// A test that names a screen in WARDEX_TEST_XVFB (as Xvfb takes it) runs
// on a private X server of its own, started here and stopped after the
// application object is gone; Qt or not, DISPLAY names it.
// A widget made native (a video surface asks for its window id) leaves its
// siblings alien: one native child does not turn its neighbours into X
// windows of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "world/XvfbServer.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#ifdef WARDEX_TEST_QT
#include "ClientWindowAttributes.h"

#include <QApplication>
#include <QByteArray>
#endif

int main(int argc, char** argv)
{
    // A fixed zone east of UTC with no daylight saving, given as a POSIX rule
    // so that no time-zone database is needed.
    setenv("TZ", "CST-8", 1);
    tzset();
    ::testing::InitGoogleMock(&argc, argv);
    // Listing the tests (ctest's discovery, run at build time) needs no X
    // server, no application object, nor the platform plug-in and fonts it
    // loads.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<wardex_testing::XvfbServer> display;
    const char* screen = std::getenv("WARDEX_TEST_XVFB");
    if (screen != nullptr && *screen != '\0') {
        display = std::make_unique<wardex_testing::XvfbServer>(screen);
        if (display->display().empty())
            return 1;
        setenv("DISPLAY", display->display().c_str(), 1);
#ifdef WARDEX_TEST_QT
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    }
#ifdef WARDEX_TEST_QT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    wardex_testing::setClientWindowAttributes();
    QApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
