// Allocation of every record of the base library and of the transport.
#pragma once

#include <stddef.h>

extern "C" {

void* MsAlloc(size_t size);
void* MsCalloc(size_t count, size_t size);
void* MsRealloc(void* block, size_t size);
void MsFree(void* block);
// Frees the block *pointer holds and sets it to null; nothing when either is null.
void FreeBuffer(void** pointer);
void MemDebugInit(void);

// Release function handed to containers.
typedef void (*MsFreeFunc)(void* value);

}
