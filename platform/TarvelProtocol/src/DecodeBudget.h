// The memory one decoded tree or list may take (kMaxDecodedBytes): a few
// bytes of XML may stand for a large record, so counts alone are no bound.
#pragma once

#include <TarvelProtocol/RequestDecoders.h>

#include <cstddef>

namespace tarvelprotocol {

class DecodeBudget {
public:
    // False, taking nothing, when count records of recordSize bytes no
    // longer fit.
    bool Take(size_t count, size_t recordSize)
    {
        if (recordSize != 0 && count > m_left / recordSize)
            return false;
        m_left -= count * recordSize;
        return true;
    }

private:
    size_t m_left = kMaxDecodedBytes;
};

} // namespace tarvelprotocol
