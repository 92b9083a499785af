// Selection over 64-bit values.
#pragma once

#include <stdint.h>

extern "C" {

// Reorders values[0..count) so that values[n - 1] is the n-th smallest, no
// value before it is larger and none after it smaller.
void Uint64NthElement(uint64_t* values, int count, int n);

}
