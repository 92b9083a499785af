// Shared main of every test program: pins the time zone so local-time
// arithmetic is reproducible, and gives Qt tests an application object on the
// offscreen platform unless the test run chose a platform (Xvfb tests use xcb).
// A test that names a screen in WARDEX_TEST_XVFB (as Xvfb takes it) runs
// on a private X server of its own, started here and stopped after the
// application object is gone.
// A widget made native (a video surface asks for its window id) leaves its
// siblings alien: one native child does not turn its neighbours into X
// windows of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifdef WARDEX_TEST_QT
#include "ClientWindowAttributes.h"
#include "world/XvfbServer.h"

#include <QApplication>
#include <QByteArray>

#include <memory>
#endif

int main(int argc, char** argv)
{
    // A fixed zone east of UTC with no daylight saving, given as a POSIX rule
    // so that no time-zone database is needed.
    setenv("TZ", "CST-8", 1);
    tzset();
    ::testing::InitGoogleMock(&argc, argv);
#ifdef WARDEX_TEST_QT
    // Listing the tests (ctest's discovery, run at build time) needs no
    // application object, nor the platform plug-in and fonts it loads.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<wardex_testing::XvfbServer> display;
    if (!qEnvironmentVariableIsEmpty("WARDEX_TEST_XVFB")) {
        display = std::make_unique<wardex_testing::XvfbServer>(qgetenv("WARDEX_TEST_XVFB").toStdString());
        if (display->display().empty())
            return 1;
        qputenv("DISPLAY", display->display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    wardex_testing::setClientWindowAttributes();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
#else
    return RUN_ALL_TESTS();
#endif
}
