// Keyboard and mouse input into an X display through xdotool, as a person
// gives it: the events come from the server's test extension, so a program
// takes them as real ones. No window manager runs on a test display, so a
// window is given the focus directly (windowfocus), never "activated".
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace wardex_testing {

class XdoTool {
public:
    explicit XdoTool(std::string display);

    // Gives window the keyboard focus and waits until it has it.
    bool focus(unsigned long window);
    // Types text into whatever has the focus.
    bool type(const std::string& text);
    // Presses keys one after the other, each as xdotool names it
    // ("Return", "ctrl+a", "Tab").
    bool key(const std::vector<std::string>& keys);
    // Moves the pointer to (x, y) inside window and clicks button there.
    bool click(unsigned long window, int x, int y, int button = 1);
    // The press and the release of a click apart, for what happens
    // between them.
    bool press(unsigned long window, int x, int y, int button = 1);
    bool release(int button = 1);
    // Moves a top-level window to (x, y) of the screen, as a person drags
    // it aside, and waits until it is there.
    bool move(unsigned long window, int x, int y);
    // Two clicks of the left button there, closer together than a
    // double-click's interval, in one xdotool run.
    bool doubleClick(unsigned long window, int x, int y);

    static bool installed();

private:
    bool run(std::vector<std::string> args);

    std::string m_display;
};

} // namespace wardex_testing
