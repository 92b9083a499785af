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

    static bool installed();

private:
    bool run(std::vector<std::string> args);

    std::string m_display;
};

} // namespace wardex_testing
