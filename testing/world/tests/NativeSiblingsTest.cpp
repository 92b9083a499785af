// Run under xcb on an X server: the test main's attribute is in force, so
// a child made native (as a video surface is, by asking for its window id)
// leaves its sibling without a native window of its own.
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(NativeSiblings, OneNativeChildLeavesItsSiblingAlien)
{
    ASSERT_EQ(QString("xcb"), QGuiApplication::platformName()) << "run this program on the xcb platform";
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings));
    QWidget top;
    top.resize(200, 100);
    QWidget video(&top);
    video.setGeometry(0, 0, 100, 100);
    QWidget sibling(&top);
    sibling.setGeometry(100, 0, 100, 100);
    top.show();

    EXPECT_NE(0u, video.winId());
    EXPECT_TRUE(video.testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(sibling.testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(sibling.internalWinId());
}

} // namespace
