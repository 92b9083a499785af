/*
 * Selects the n-th smallest value in place, n counting from 1; invalid arguments change nothing.
 */
#include "AlgorithmMs.h"

#include <algorithm>

extern "C" {

void Uint64NthElement(uint64_t* values, int count, int n)
{
    if (values == nullptr || count <= 0 || n < 1 || n > count)
        return;
    std::nth_element(values, values + (n - 1), values + count);
}

}
