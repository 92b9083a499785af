#include "MovieProbe.h"

#include "ProgramRun.h"

#include <chrono>
#include <cstdlib>

namespace wardex_testing {

namespace {

using namespace std::chrono_literals;

// The first line of what ffprobe printed; empty when it failed.
std::string firstLine(const std::vector<std::string>& arguments)
{
    std::string output;
    if (ProgramRun::run(arguments, 120s, ProgramOptions(), &output) != 0)
        return {};
    const size_t end = output.find('\n');
    return end == std::string::npos ? output : output.substr(0, end);
}

} // namespace

bool MovieProbe::installed()
{
    return ProgramRun::run({"ffprobe", "-version"}, 30s, ProgramOptions(), nullptr) == 0;
}

MovieFrames MovieProbe::videoFrames(const std::string& path)
{
    MovieFrames probed;
    const std::string count =
        firstLine({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path});
    if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos)
        probed.frames = std::atoi(count.c_str());
    const std::string first = firstLine({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals",
                                         "%+#1", "-show_entries", "frame=key_frame", "-of", "csv=p=0", path});
    // Side data of the frame may follow its flag.
    probed.firstKey = first.substr(0, first.find(',')) == "1";
    return probed;
}

} // namespace wardex_testing
