// The part of the program's start that needs no window: the access
// plug-ins registered and the configuration database opened, on a thread of
// its own while the GUI thread builds the main window; together they take
// about a sixth of the time to the login dialog. The login waits for them,
// and a database that did not open ends the program before any window is
// shown, as it did when it was opened first. The plug-ins stay registered
// for as long as this object lives.
#pragma once

#include "CInitClientObj.h"

#include <functional>
#include <optional>
#include <thread>

class StartBeside
{
public:
    // Starts the work; openDatabase runs after the plug-ins' registration.
    explicit StartBeside(std::function<bool()> openDatabase);
    // Waits for the work, then unregisters the plug-ins.
    ~StartBeside();
    StartBeside(const StartBeside&) = delete;
    StartBeside& operator=(const StartBeside&) = delete;

    // Waits for the work; whether the database opened.
    bool databaseOpen();

private:
    void wait();

    std::optional<CInitClientObj> m_plugins;
    bool m_databaseOpen = false;
    std::thread m_thread;
};
