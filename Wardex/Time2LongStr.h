// A time (seconds since 1970) as fourteen local-time digits,
// "yyyyMMddHHmmss"; the time 0 gives fourteen zeros.
#pragma once

#include <string>

std::string Time2LongStr(long time);
