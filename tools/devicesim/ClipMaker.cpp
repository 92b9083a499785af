/*
 * Builds ffmpeg command lines for the clips a folder lacks and runs them, at most two at a time.
 * MakeMissing creates the folder, queues a Job for each absent file, starts jobs with spawn and
 * collects them with finish. An encoder writes to the target name plus ".part", and finish renames
 * it only after a clean exit, so a later run can skip whatever already has its final name. After
 * the first failure no further job starts, but those already running are still waited for.
 */
#include "ClipMaker.h"

#include "ChannelLook.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace devicesim {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
// At 25 frames a second this makes 250 frames, long enough for the moving number to cross the
// picture twice.
constexpr int kSeconds = 10;
// Encoders at once, each with two threads: the machine is shared.
constexpr size_t kParallel = 2;

// One encoder run. The target is the final path, while the arguments name the ".part" file, and
// pid means something only after spawn has succeeded.
struct Job {
    std::string target;
    std::vector<std::string> arguments;
    pid_t pid = -1;
};

// Any failure of stat counts as absent, not just a missing file.
bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Creates each missing parent in turn: for "a/b" it tries "a" at the slash and "a/b" at the end,
// which is why the loop runs one step past the last character.
bool makeDir(const std::string& dir)
{
    std::string partial;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            // The prefix is empty at a leading slash, so that step is skipped. EEXIST is accepted
            // because another process can create the folder between the check and mkdir.
            if (!partial.empty() && !exists(partial) && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < dir.size())
            partial += dir[i];
    }
    // An empty dir creates nothing and fails here.
    return exists(dir);
}

// Tries fixed folders in order and does not consult PATH. An empty result means none of them holds
// an executable ffmpeg.
std::string findFfmpeg()
{
    const char* dirs[] = {"/usr/bin", "/usr/local/bin", "/bin"};
    for (const char* dir : dirs) {
        std::string path = std::string(dir) + "/ffmpeg";
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

bool spawn(const std::string& program, Job& job)
{
    // argv points into these strings, so the list must be complete before the pointers are taken
    // and must live until posix_spawn returns.
    std::vector<std::string> all;
    all.push_back(program);
    all.insert(all.end(), job.arguments.begin(), job.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // No shell between: the filter texts go to ffmpeg as they are.
    return ::posix_spawn(&job.pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

// Blocks until the job's process ends. Death by a signal counts as failure just like a non-zero
// exit code, and the partial file is then removed.
bool finish(Job& job)
{
    int status = 0;
    if (::waitpid(job.pid, &status, 0) != job.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "devicesim: ffmpeg could not make %s\n", job.target.c_str());
        std::remove((job.target + ".part").c_str());
        return false;
    }
    // Both names lie in the same folder, so the rename puts the finished clip in place in one step
    // and nobody opens a half-written one under its final name.
    if (std::rename((job.target + ".part").c_str(), job.target.c_str()) != 0) {
        std::fprintf(stderr, "devicesim: cannot rename %s.part\n", job.target.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string ClipMaker::ClipName(int channel, int streamType)
{
    // The file name counts from 0 while the picture counts from 1: channel-00-main.h264 shows a
    // large 1.
    char name[64];
    std::snprintf(name, sizeof(name), "channel-%02d-%s.h264", channel, streamType == 1 ? "sub" : "main");
    return name;
}

std::string ClipMaker::FisheyeName(int streamType)
{
    return streamType == 1 ? "fisheye-sub.h264" : "fisheye-main.h264";
}

std::vector<std::string> ClipMaker::FfmpegArguments(int channel, int streamType, bool fisheye,
                                                    const std::string& output)
{
    // The text sizes below follow the height: digits are 486 high with a border of 12 on the main
    // stream, 162 and 4 on the sub stream.
    const int width = streamType == 1 ? 640 : 1920;
    const int height = streamType == 1 ? 360 : 1080;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string source = "color=c=" + ChannelLook::ColourText(channel) + ":size=" + size +
                               ":rate=25:duration=" + std::to_string(kSeconds);
    // Operators count channels from 1.
    const std::string digits = "drawtext=fontfile=" + std::string(kFont) + ":text=" + std::to_string(channel + 1) +
                               ":fontsize=" + std::to_string(height * 45 / 100) +
                               ":fontcolor=white:borderw=" + std::to_string(height / 90) +
                               ":bordercolor=black:x=(w-text_w)/2:y=(h-text_h)/2";
    // Something moves, so a frozen stream shows: the frame number crosses
    // the bottom band every 5 s.
    const std::string moving = "drawtext=fontfile=" + std::string(kFont) + ":text=%{frame_num}:fontsize=" +
                               std::to_string(height / 12) +
                               ":fontcolor=white:x=t*w/5-floor(t/5)*w:y=h*0.86";
    // The comma chains the filters in order. v360 comes last so that the digits and the moving
    // number are bent along with the picture.
    std::string filter = digits + "," + moving;
    if (fisheye)
        filter += ",v360=input=e:output=fisheye:h_fov=180:v_fov=180";
    // -nostdin keeps ffmpeg off the program's own standard input, and -y overwrites a leftover
    // ".part". The three key frame options together give one key frame every 25 frames, that is
    // each second, and -bf 0 keeps decoding order equal to display order. The format is named
    // because ffmpeg cannot tell it from a ".part" ending.
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source, "-vf", filter,
            "-c:v", "libx264", "-preset", "veryfast", "-threads", "2", "-pix_fmt", "yuv420p", "-g", "25",
            "-keyint_min", "25", "-sc_threshold", "0", "-bf", "0", "-f", "h264", output};
}

bool ClipMaker::MakeMissing(const std::string& dir, int channels, bool fisheye)
{
    if (!makeDir(dir)) {
        std::fprintf(stderr, "devicesim: cannot make folder %s\n", dir.c_str());
        return false;
    }
    std::vector<Job> jobs;
    for (int streamType = 0; streamType < 2; ++streamType) {
        for (int channel = 0; channel < channels; ++channel) {
            std::string target = dir + "/" + ClipName(channel, streamType);
            if (!exists(target))
                jobs.push_back(Job{target, FfmpegArguments(channel, streamType, false, target + ".part")});
        }
        std::string target = dir + "/" + FisheyeName(streamType);
        if (fisheye && !exists(target))
            jobs.push_back(Job{target, FfmpegArguments(0, streamType, true, target + ".part")});
    }
    // Returning before the search lets a complete folder work on a machine without ffmpeg.
    if (jobs.empty())
        return true;
    const std::string ffmpeg = findFfmpeg();
    if (ffmpeg.empty()) {
        std::fprintf(stderr, "devicesim: ffmpeg not found\n");
        return false;
    }
    bool ok = true;
    size_t next = 0;
    // Points into jobs, which must not grow from here on, or these pointers would dangle.
    std::vector<Job*> running;
    while (next < jobs.size() || !running.empty()) {
        while (ok && next < jobs.size() && running.size() < kParallel) {
            Job& job = jobs[next++];
            if (!spawn(ffmpeg, job)) {
                std::fprintf(stderr, "devicesim: cannot start ffmpeg\n");
                ok = false;
                break;
            }
            running.push_back(&job);
        }
        // Reached when a start failed with nothing left running. Jobs may still be queued, so
        // without this exit front() would be called on an empty vector.
        if (running.empty())
            break;
        // Waits for the oldest job, even if the other one ends first. finish stands left of && so
        // that it runs after an earlier failure too; otherwise its process would never be
        // collected.
        ok = finish(*running.front()) && ok;
        running.erase(running.begin());
    }
    return ok;
}

}  // namespace devicesim
