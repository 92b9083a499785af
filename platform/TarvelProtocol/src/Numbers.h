// Strict decimal numbers of the XML texts: an optional '-' (signed kinds
// only), digits, nothing else, and within the kind's range.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvelprotocol {

class Numbers {
public:
    static bool ParseSigned(std::string_view text, int64_t minimum, int64_t maximum, int64_t* value);
    static bool ParseUnsigned(std::string_view text, uint64_t maximum, uint64_t* value);
};

} // namespace tarvelprotocol
