/*
 * Plays the user's part at the login dialog and at the message boxes that follow, sending keys and
 * clicks through xdotool. typeLogin fills in the dialog and submits it; answerBox then waits for a
 * recorded box, finds its window by title and closes it, using waitGone to confirm. Waiting is
 * done by polling against a steady-clock deadline.
 */
#include "LoginDialogDriver.h"

#include <WindowLookup.h>

#include <thread>

using namespace std::chrono_literals;

namespace wardex_testing {

namespace {

// The user field's column inside the fixed-size dialog.
const int kUserFieldX = 420;

} // namespace

const char* const LoginDialogDriver::kDialogTitle = "Connect to Server";
const char* const LoginDialogDriver::kMainTitle = "Wardex";

// Keeps a reference to the client, which must outlive the driver.
LoginDialogDriver::LoginDialogDriver(const std::string& display, ClientProcess& client)
    : m_display(display), m_client(client), m_input(display)
{
}

bool LoginDialogDriver::typeLogin(unsigned long dialog, const LoginInput& input, const std::string& shotName,
                                  int userFieldY)
{
    if (!m_input.focus(dialog) || !m_input.click(dialog, kUserFieldX, userFieldY))
        return false;
    // Typing over a ctrl+a selection replaces old text, and Tab carries the focus on, so these
    // steps depend on the dialog's tab order.
    if (!m_input.key({"ctrl+a"}) || !m_input.type(input.user) || !m_input.key({"Tab", "ctrl+a"}))
        return false;
    // An empty text leaves the selection, which the next key replaces.
    if (!input.password.empty() && !m_input.type(input.password))
        return false;
    if (!input.repeat.empty() && (!m_input.key({"Tab", "ctrl+a"}) || !m_input.type(input.repeat)))
        return false;
    // Space toggles, so both boxes have to be unticked beforehand.
    if (input.tickBoth && !m_input.key({"Tab", "space", "Tab", "space"}))
        return false;
    // Taken before Return, which submits the dialog.
    m_client.screenshot(dialog, shotName);
    return m_input.key({"Return"});
}

std::string LoginDialogDriver::answerBox(size_t index, std::chrono::milliseconds timeout,
                                         const std::string& shotName)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> boxes = m_client.messageBoxes();
    // The index counts from zero: index 1 needs two recorded boxes.
    while (boxes.size() <= index) {
        if (std::chrono::steady_clock::now() >= until)
            return {};
        std::this_thread::sleep_for(50ms);
        boxes = m_client.messageBoxes();
    }
    const std::string shown = boxes[index];
    // Without a tab, find gives npos and the whole text serves as the title.
    const std::string title = shown.substr(0, shown.find('\t'));
    WindowLookup lookup(m_display);
    // This wait is separate from timeout, so the call can last longer than timeout.
    unsigned long box = lookup.find(title, 120s);
    if (box == 0)
        return {};
    // The box is mapped before it is drawn.
    std::this_thread::sleep_for(300ms);
    m_client.screenshot(box, shotName);
    // A box that stays open also gives an empty result, just like one that never came.
    if (!m_input.focus(box) || !m_input.key({"Return"}) || !waitGone(title, 60s))
        return {};
    return shown;
}

bool LoginDialogDriver::waitGone(const std::string& title, std::chrono::milliseconds timeout)
{
    WindowLookup lookup(m_display);
    auto until = std::chrono::steady_clock::now() + timeout;
    // The lookup precedes the deadline check, so a window already gone gives true even with a zero
    // timeout.
    while (lookup.find(title, 0ms) != 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

} // namespace wardex_testing
