// Values stored under integer keys within one window of consecutive keys
// (the transport's sequence numbers). Not locked.
#pragma once

#include "MemeryMs.h"

extern "C" {

typedef struct RingAry {
    int* keys;    // -1 marks an empty slot
    void** data;
    int count;
    int capacity;
    int head;     // slot of the smallest key, -1 when empty
    int tail;     // slot of the largest key, -1 when empty
    MsFreeFunc release;
    // Keys are 31-bit sequence numbers ordered across the wrap from
    // 0x7FFFFFFF to 0 (0 compares as the successor of 0x7FFFFFFF).
    int sequenceKeys;
} RingAry;

// Keys compared as plain integers.
RingAry* RingAryCreate(MsFreeFunc release, int capacity);
// Keys are sequence numbers 0..0x7FFFFFFF; a window may span the wrap.
RingAry* RingAryCreateSeq(MsFreeFunc release, int capacity);
int RingAryAdd(RingAry* array, int key, void* data);
void* RingAryGetData(RingAry* array, int key);
void* RingAryDelete(RingAry* array, int key);
void* RingAryPopBack(RingAry* array);
int RingAryBigger(RingAry* array, int key);
int RingArySmaller(RingAry* array, int key);
int RingAryMin(RingAry* array);
void* RingAryMinData(RingAry* array);
int RingAryMax(RingAry* array);
void* RingAryMaxData(RingAry* array);
int RingArySize(RingAry* array);
int RingAryIsFull(RingAry* array);
void RingAryClear(RingAry* array);
void RingAryDestroy(RingAry* array);
void RingAryDebug(RingAry* array);

}
