/*
 * Answers service queries from a replaceable function if one is set and with a fixed success
 * otherwise.
 */
#include "ServiceControl.h"

#include <utility>

namespace {

constexpr int kServiceRunning = 3;

// A function-local static is built on first use, so it is ready however early it is called; the
// reference lets setServiceControlForTest assign to it.
std::function<int(const char*)>& checkOverride()
{
    static std::function<int(const char*)> check;
    return check;
}

std::function<bool(const char*)>& startOverride()
{
    static std::function<bool(const char*)> start;
    return start;
}

} // namespace

int CheckServiceStatus(const char* name)
{
    if (checkOverride())
        return checkOverride()(name);
    return kServiceRunning;
}

bool StartSevice(const char* name)
{
    if (startOverride())
        return startOverride()(name);
    return true;
}

void setServiceControlForTest(std::function<int(const char*)> check, std::function<bool(const char*)> start)
{
    checkOverride() = std::move(check);
    startOverride() = std::move(start);
}
