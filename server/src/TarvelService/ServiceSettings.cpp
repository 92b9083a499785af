/*
 * Reads the service's limits from environment variables and treats a malformed or out-of-range
 * value like an unset one.
 */
#include "ServiceSettings.h"

#include <cerrno>
#include <cstdlib>

namespace netservice_tarvel {

int ServiceSettings::Number(const char* variable, int fallback, int min, int max)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    // strtol reports overflow through errno, so it is cleared first. A tail as in "10s" is
    // refused, and 3601 login seconds give 10, not 3600.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
        return fallback;
    return static_cast<int>(value);
}

int ServiceSettings::LoginSeconds()
{
    return Number("WARDEX_LOGIN_SECONDS", 10, 1, 3600);
}

int ServiceSettings::LoginWaitingPerAddress()
{
    return Number("WARDEX_LOGIN_WAITING_PER_ADDRESS", 256, 1, 65536);
}

int ServiceSettings::LoginWaitingTotal()
{
    return Number("WARDEX_LOGIN_WAITING_TOTAL", 1024, 1, 65536);
}

} // namespace netservice_tarvel
