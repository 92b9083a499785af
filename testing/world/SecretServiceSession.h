// A private D-Bus session with gnome-keyring's Secret Service, unlocked, in
// a home and XDG folders of its own: what a desktop gives the client for
// its credential store. Programs join it through busAddress(); the session
// ends, with everything it started, at scope end.
#pragma once

#include "ProgramRun.h"

#include <string>

namespace wardex_testing {

class SecretServiceSession {
public:
    SecretServiceSession();
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    static bool installed();
    // False when the session or its keyring did not come up.
    bool ready() const { return !m_address.empty(); }
    // The session bus, as DBUS_SESSION_BUS_ADDRESS takes it.
    const std::string& busAddress() const { return m_address; }

private:
    bool makeFolder();
    std::string waitForAddress(const std::string& file);

    std::string m_folder;
    std::string m_address;
    ProgramRun m_session;
};

} // namespace wardex_testing
