/*
 * Turns raw bytes into padded base64 text and back, one 24-bit group at a time: three bytes on one
 * side, four 6-bit symbols on the other. SextetOf repeats the order of kAlphabet as arithmetic, so
 * the two must change together.
 */
#include "Base64.h"

#include <cstdint>

namespace tarvelprotocol {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string Base64::Encode(std::string_view bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Where char is signed, a byte such as 0xFF would widen to -1 and overwrite its
        // neighbours' bits without the casts.
        uint32_t group = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8)
            | static_cast<uint8_t>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += "==";
    } else if (rest == 2) {
        uint32_t group = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

bool Base64::Decode(std::string_view text, std::string* bytes)
{
    bytes->clear();
    if (text.size() % 4 != 0)
        return false;
    bytes->reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // An '=' anywhere else falls through to SextetOf, which gives -1 and fails the call.
            // The shift keeps the group 24 bits wide, so the bytes below sit where they do in a
            // full group.
            if (c == '=' && last && k >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            int sextet = SextetOf(c);
            // The padding test refuses a symbol after '=', as in "QQ=Q".
            if (sextet < 0 || padding > 0)
                return false;
            group = (group << 6) | static_cast<uint32_t>(sextet);
        }
        bytes->push_back(static_cast<char>((group >> 16) & 0xFF));
        // "QQ==" makes the group 0x410000 with padding 2, so only 0x41 is kept.
        if (padding < 2)
            bytes->push_back(static_cast<char>((group >> 8) & 0xFF));
        if (padding < 1)
            bytes->push_back(static_cast<char>(group & 0xFF));
    }
    return true;
}

} // namespace tarvelprotocol
