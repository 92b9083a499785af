// A person at the client's login dialog, for the end-to-end tests: types a
// login into it with xdotool, and reads, photographs and closes the
// message boxes the program shows in answer.
#pragma once

#include <ClientProcess.h>
#include <XdoTool.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace wardex_testing {

struct LoginInput {
    LoginInput(std::string userText, std::string passwordText)
        : user(std::move(userText)), password(std::move(passwordText))
    {
    }

    std::string user;
    std::string password;
    // Typed into the repeat field, which only the first login shows; left
    // alone when empty.
    std::string repeat;
    // Ticks "Remember Password" and "Auto Login" before the Return.
    bool tickBoth = false;
};

class LoginDialogDriver {
public:
    static const char* const kDialogTitle;
    static const char* const kMainTitle;

    LoginDialogDriver(const std::string& display, ClientProcess& client);

    // Clicks into the user field at userFieldY (the Connect button has the
    // focus), types over what the history put there, goes on field by field
    // with Tab, photographs the dialog and presses Return.
    bool typeLogin(unsigned long dialog, const LoginInput& input, const std::string& shotName, int userFieldY);

    // Waits for the message box at index (counted from the first the program
    // showed), photographs it, says Ok and waits until it is gone: its
    // "title<TAB>text", or empty when none came within timeout.
    std::string answerBox(size_t index, std::chrono::milliseconds timeout, const std::string& shotName);

    // Waits until no shown window has the title; false at timeout.
    bool waitGone(const std::string& title, std::chrono::milliseconds timeout);

private:
    std::string m_display;
    ClientProcess& m_client;
    XdoTool m_input;
};

} // namespace wardex_testing
