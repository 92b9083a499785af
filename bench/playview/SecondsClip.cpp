/*
 * Builds the clip with ffmpeg from one-second flat-colour sources joined in order, and maps a
 * second back to its colour through the same table.
 */
#include "SecondsClip.h"

#include <ProgramRun.h>
#include <TestPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <vector>

namespace secondsclip {

std::string path()
{
    return testing_support::workDir() + "/media/seek/seconds-1080p.h264";
}

bool make(std::string* error)
{
    const std::string clip = path();
    // A missing file has size 0; one with content is reused as it is, even if the command below
    // has changed.
    if (QFileInfo(QString::fromStdString(clip)).size() > 0)
        return true;
    QDir().mkpath(QFileInfo(QString::fromStdString(clip)).absolutePath());
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    std::string inputs;
    for (int i = 0; i < kColours; ++i) {
        command.insert(command.end(), {"-f", "lavfi", "-i",
                                       "color=c=" + devicesim::ChannelLook::ColourText(i) + ":s=1920x1080:r=25:d=1"});
        inputs += "[" + std::to_string(i) + ":v]";
    }
    // A fixed 25-frame key interval with scene-cut detection off puts key frames at frames 0, 25,
    // 50 and so on. The output is renamed from .part only after ffmpeg succeeds, so a broken run
    // leaves nothing the size check would accept.
    command.insert(command.end(),
                   {"-filter_complex", inputs + "concat=n=" + std::to_string(kColours) + ":v=1:a=0", "-c:v",
                    "libx264", "-threads", "3", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25",
                    "-keyint_min", "25", "-sc_threshold", "0", "-bf", "0", "-f", "h264", clip + ".part"});
    if (wardex_testing::ProgramRun::run(command, std::chrono::seconds(120)) != 0 ||
        std::rename((clip + ".part").c_str(), clip.c_str()) != 0) {
        *error = "ffmpeg could not make " + clip;
        return false;
    }
    return true;
}

devicesim::Rgb colourOfSecond(int second)
{
    // Second 10 gives colour 10 % 8 = 2; second must not be negative.
    return devicesim::ChannelLook::Colour(second % kColours);
}

} // namespace secondsclip
