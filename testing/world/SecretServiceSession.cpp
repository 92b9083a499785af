/*
 * Runs a shell under dbus-run-session that unlocks a keyring, writes the bus address to a file and
 * then sleeps to keep the bus alive. The constructor checks the programs, makes the folders,
 * starts the child and polls for that file, in this order. If any of these fails the address stays
 * empty, which is what ready() tests.
 */
#include "SecretServiceSession.h"

#include "XvfbServer.h"

#include <TestPaths.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace wardex_testing {

namespace {

// Long enough for any test; the session is stopped at scope end anyway.
const char* const kSessionSeconds = "900";

} // namespace

SecretServiceSession::SecretServiceSession()
{
    if (!installed() || !makeFolder())
        return;
    // The shell writes this file only after the unlock succeeded, so an address in it also tells
    // that the keyring has been unlocked.
    const std::string addressFile = m_folder + "/bus-address";
    // The keyring is unlocked with a password of the test's; the shell then
    // tells the bus address and waits for the end of the test.
    const std::string script = "printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 90\n"
                               "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\" > '" + addressFile + "'\n"
                               "exec sleep " + kSessionSeconds + "\n";
    ProgramOptions options;
    options.environment = {"HOME=" + m_folder + "/home", "XDG_DATA_HOME=" + m_folder + "/data",
                           "XDG_CONFIG_HOME=" + m_folder + "/config", "XDG_CACHE_HOME=" + m_folder + "/cache",
                           "XDG_RUNTIME_DIR=" + m_folder + "/runtime",
                           // No prompt can appear anywhere.
                           "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
                           "SSH_AUTH_SOCK"};
    options.outputFile = m_folder + "/session.log";
    options.errorFile = options.outputFile;
    if (!m_session.start({"dbus-run-session", "--", "sh", "-c", script}, options))
        return;
    m_address = waitForAddress(addressFile);
}

SecretServiceSession::~SecretServiceSession()
{
    m_session.stop();
}

bool SecretServiceSession::installed()
{
    return !findProgram("dbus-run-session").empty() && !findProgram("gnome-keyring-daemon").empty() &&
           !findProgram("sh").empty();
}

bool SecretServiceSession::makeFolder()
{
    std::string pattern = testing_support::workDir() + "/secret-service-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp fills in the X's in place, so it needs a writable buffer that ends in a null
    // character.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return false;
    m_folder = name.data();
    for (const char* own : {"home", "data", "config", "cache", "runtime"}) {
        // XDG_RUNTIME_DIR must be open to its owner only, hence 0700.
        if (mkdir((m_folder + "/" + own).c_str(), 0700) != 0)
            return false;
    }
    return true;
}

std::string SecretServiceSession::waitForAddress(const std::string& file)
{
    // 2400 attempts 50 ms apart bound the wait at about two minutes.
    for (int attempt = 0; attempt < 2400; ++attempt) {
        std::ifstream in(file);
        std::string address;
        // The redirection creates the file before printf fills it, so an empty read means "not
        // yet".
        if (std::getline(in, address) && !address.empty())
            return address;
        // Once the child has ended, for instance with 90 after a failed unlock, waiting longer is
        // pointless.
        if (!m_session.running())
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

} // namespace wardex_testing
