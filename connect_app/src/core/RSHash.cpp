/*
 * Multiply-and-add over the bytes, with a multiplier that itself changes at each step; null and
 * empty text both give 0.
 */
#include "RSHash.h"

#include <stdint.h>

int RSHash(const char* text)
{
    uint32_t h = 0;
    uint32_t a = 63689;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        int8_t c = static_cast<int8_t>(*p);
        h = h * a + static_cast<uint32_t>(static_cast<int32_t>(c));
        a = a * 378551u;
    }
    return static_cast<int>(h & 0x7FFFFFFF);
}
