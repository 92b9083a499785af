// The marker the client's settings page looks for when the server could
// not take its port: $HOME/ServerPortExists.txt, saying which address.
#pragma once

#include <string>

namespace serverhost {

class PortConflict {
public:
    // Whether binding and listening on exactly this address and port, as the
    // service does (address reuse on), fails with "address in use".
    static bool AddressInUse(const std::string& address, int port);
    // The marker's path in the home folder; empty when there is none.
    static std::string MarkerPath();
    // Writes the marker; false when it cannot be written.
    static bool WriteMarker(const std::string& address, int port, std::string* path);
};

} // namespace serverhost
