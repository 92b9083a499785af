/*
 * Sends keyboard and pointer input to an X display, with one xdotool run for each action. The
 * action methods only build argument lists; run() adds the program and the display, waits for the
 * exit and turns status 0 into true. Button state lives in the X server between runs, so a press()
 * needs a later release().
 */
#include "XdoTool.h"

#include "ProgramRun.h"
#include "XvfbServer.h"

#include <cstdio>
#include <utility>

namespace wardex_testing {

namespace {

// Bounds each run, since a --sync call can wait for a change that never comes.
constexpr std::chrono::seconds kInputTime{15};

} // namespace

XdoTool::XdoTool(std::string display) : m_display(std::move(display)) {}

bool XdoTool::focus(unsigned long window)
{
    return run({"windowfocus", "--sync", std::to_string(window)});
}

bool XdoTool::type(const std::string& text)
{
    // The "--" ends the options, so a text such as "-5" is typed and not parsed.
    return run({"type", "--delay", "20", "--", text});
}

bool XdoTool::key(const std::vector<std::string>& keys)
{
    std::vector<std::string> args = {"key", "--delay", "20", "--"};
    // {"ctrl+a", "Tab"} becomes "key --delay 20 -- ctrl+a Tab", pressed in that order within one
    // run.
    args.insert(args.end(), keys.begin(), keys.end());
    return run(args);
}

bool XdoTool::click(unsigned long window, int x, int y, int button)
{
    // No --sync: it waits for the pointer to move, forever when it is there
    // already (a second click on the same spot). The click follows the move
    // on the same connection, so the server takes them in order.
    return run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click",
                std::to_string(button)});
}

bool XdoTool::press(unsigned long window, int x, int y, int button)
{
    return run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "mousedown",
                std::to_string(button)});
}

bool XdoTool::release(int button)
{
    return run({"mouseup", std::to_string(button)});
}

bool XdoTool::move(unsigned long window, int x, int y)
{
    return run({"windowmove", "--sync", std::to_string(window), std::to_string(x), std::to_string(y)});
}

bool XdoTool::doubleClick(unsigned long window, int x, int y)
{
    return run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click",
                "--repeat", "2", "--delay", "60", "1"});
}

bool XdoTool::installed()
{
    return !findProgram("xdotool").empty();
}

// Takes its own copy, as the program name is put in front. The subcommand then stands at args[1],
// which the message names, so callers must pass at least one argument.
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
