/*
 * Thin wrappers over the C heap, so a block from any allocator here can go to MsFree or
 * FreeBuffer.
 */
#include "MemeryMs.h"

#include <stdlib.h>

extern "C" {

void* MsAlloc(size_t size) { return malloc(size); }

void* MsCalloc(size_t count, size_t size) { return calloc(count, size); }

void* MsRealloc(void* block, size_t size) { return realloc(block, size); }

void MsFree(void* block) { free(block); }

void FreeBuffer(void** pointer)
{
    if (pointer == nullptr || *pointer == nullptr)
        return;
    free(*pointer);
    *pointer = nullptr;
}

void MemDebugInit(void) {}

}
