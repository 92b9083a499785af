// Packets as a device puts them on the wire, for tests that play the far
// end of a channel: a command (header and a filled body), a media frame of
// one filled byte, and several of them joined.
#pragma once

#include <NetProtocol.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace qdzul_test {

inline std::vector<char> command(uint16_t code, uint32_t elementSize, uint32_t count, size_t bodyBytes,
                                 char fill = 'c', uint16_t status = 0)
{
    netaccess_zul::ARG_CMD header = netaccess_zul::MakeCommandHeader(code, false, 7, elementSize, count);
    header.status = status;
    std::vector<char> bytes(sizeof(header) + bodyBytes, fill);
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

inline std::vector<char> media(uint32_t length, char fill = 'm', uint16_t kind = 1)
{
    netaccess_zul::ARG_STREAM header;
    std::memset(&header, 0, sizeof(header));
    header.kind = kind;
    header.frameWord = 1u | (length << 6);
    std::vector<char> bytes(sizeof(header) + length, fill);
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

inline std::vector<char> join(std::initializer_list<std::vector<char>> parts)
{
    std::vector<char> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace qdzul_test
