// Starts a private Xvfb on a free display, runs the screenshot program on it
// with the xcb platform and checks that every group produced a picture.
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool displayFree(int n)
{
    return !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QString("/tmp/.X%1-lock").arg(n));
}

// Waits at most `ms` for the server's socket; false when Xvfb exited.
bool waitForServer(QProcess& xvfb, int n, int ms)
{
    const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
    for (int waited = 0; waited < ms; waited += 50) {
        if (xvfb.state() == QProcess::NotRunning)
            return false;
        if (QFile::exists(socket))
            return true;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

TEST(PanelcraftScreenshots, OnePerWidgetGroup)
{
    const QString xvfbPath = QStandardPaths::findExecutable("Xvfb");
    if (xvfbPath.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";

    QProcess xvfb;
    int display = -1;
    for (int n = 91; n < 140 && display < 0; ++n) {
        if (!displayFree(n))
            continue;
        xvfb.start(xvfbPath, {QString(":%1").arg(n), "-screen", "0", "2048x1152x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(5000))
            continue;
        if (waitForServer(xvfb, n, 10000)) {
            display = n;
            break;
        }
        xvfb.kill();
        xvfb.waitForFinished(2000);
    }
    if (display < 0)
        GTEST_SKIP() << "no Xvfb display could be started";

    // Its own folder: the artefacts folder is shared with every other test of
    // the build, which may be writing their screenshots right now.
    const QString outDir = QString::fromStdString(testing_support::workDir()) + "/artefacts/panelcraft";
    QDir(outDir).removeRecursively();
    QProcess shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString(":%1").arg(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    shots.setProcessEnvironment(env);
    shots.setProcessChannelMode(QProcess::ForwardedChannels);
    shots.start(QString::fromStdString(testing_support::workDir()) + "/panelcraft_shots", {outDir});
    const bool finished = shots.waitForFinished(60000);
    if (!finished)
        shots.kill();
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();

    ASSERT_TRUE(finished);
    EXPECT_EQ(shots.exitCode(), 0);
    for (const char* name : {"timeline.png", "timeline-zooms-1280.png", "timeline-zooms-1920.png", "calendar.png",
                             "ptz-ring.png", "toolbox.png", "tabs.png"}) {
        const QFileInfo shot(outDir + "/" + name);
        EXPECT_TRUE(shot.exists()) << name;
        EXPECT_GT(shot.size(), 0) << name;
    }
}
