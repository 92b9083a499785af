// Any text as the server field: no crash, no undefined behaviour; the port
// is always one a socket can take, and an address accepted for the login
// fits the device record's Latin-1 field and holds no colon.
#include "ServerText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const ServerText server(text);
    if (server.port() < 0 || server.port() > 65535)
        std::abort();
    if (!server.isValid())
        return 0;
    if (server.address().isEmpty() || server.address().size() > ServerText::kMaxAddressLength ||
        server.address().contains(QLatin1Char(':')))
        std::abort();
    for (const QChar c : server.address()) {
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            std::abort();
    }
    return 0;
}
