// Standard base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <string>
#include <string_view>

namespace tarvelprotocol {

class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // False for a length that is not a multiple of 4, a byte outside the
    // alphabet, or padding anywhere but at the end.
    static bool Decode(std::string_view text, std::string* bytes);
};

} // namespace tarvelprotocol
