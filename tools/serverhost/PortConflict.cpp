/*
 * Tests whether a port is taken by binding and listening on it for a moment, and leaves a marker
 * file in the home folder that names the address. The two are separate steps: AddressInUse writes
 * nothing, and WriteMarker does not probe but reports the address it is given.
 */
#include "PortConflict.h"

#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace serverhost {

namespace {

// Closes the probe socket on every path.
class SocketHolder {
public:
    explicit SocketHolder(int fd) : m_fd(fd) {}
    ~SocketHolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool PortConflict::AddressInUse(const std::string& address, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only, so no name lookup can delay the probe; with an empty address the passive flag
    // yields the wildcard address.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    SocketHolder probe(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    int reuse = 1;
    bool inUse = false;
    if (probe.fd() >= 0 && setsockopt(probe.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) == 0) {
        bool bound = bind(probe.fd(), found->ai_addr, found->ai_addrlen) == 0;
        // errno is read only after bind or listen has failed. Another failure, such as a refused
        // privileged port, does not count as in use.
        inUse = (!bound || listen(probe.fd(), 1) != 0) && errno == EADDRINUSE;
    }
    freeaddrinfo(found);
    return inUse;
}

std::string PortConflict::MarkerPath()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // Without a HOME variable the account's entry in the user database supplies the folder.
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0')
        return "";
    return std::string(home) + "/ServerPortExists.txt";
}

bool PortConflict::WriteMarker(const std::string& address, int port, std::string* path)
{
    *path = MarkerPath();
    if (path->empty())
        return false;
    std::ofstream out(*path, std::ios::trunc);
    out << "the server could not listen on " << address << ":" << port << ": the address is in use\n";
    // Flushed before the state is tested, so that a write error such as a full disk shows in the
    // result.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace serverhost
