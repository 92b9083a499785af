#include "XdoTool.h"

#include "ProgramRun.h"
#include "XvfbServer.h"

#include <cstdio>
#include <utility>

namespace wardex_testing {

namespace {

constexpr std::chrono::seconds kInputTime{15};

} // namespace

XdoTool::XdoTool(std::string display) : m_display(std::move(display)) {}

bool XdoTool::focus(unsigned long window)
{
    return run({"windowfocus", "--sync", std::to_string(window)});
}

bool XdoTool::type(const std::string& text)
{
    return run({"type", "--delay", "20", "--", text});
}

bool XdoTool::key(const std::vector<std::string>& keys)
{
    std::vector<std::string> args = {"key", "--delay", "20", "--"};
    args.insert(args.end(), keys.begin(), keys.end());
    return run(args);
}

bool XdoTool::click(unsigned long window, int x, int y, int button)
{
    // A synced move to where the pointer already is waits for ever: a step
    // beside the target first makes the synced one a real move.
    return run({"mousemove", "--window", std::to_string(window), std::to_string(x + 1), std::to_string(y + 1),
                "mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                "click", std::to_string(button)});
}

bool XdoTool::installed()
{
    return !findProgram("xdotool").empty();
}

bool XdoTool::run(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    ProgramOptions options;
    options.environment = {"DISPLAY=" + m_display};
    int status = ProgramRun::run(args, kInputTime, options);
    if (status != 0)
        std::fprintf(stderr, "XdoTool: %s ended with %d\n", args[1].c_str(), status);
    return status == 0;
}

} // namespace wardex_testing
