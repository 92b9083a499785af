// Ordered set of 64-bit unsigned keys.
#pragma once

#include <stdint.h>

#include "RBTreeMs.h"

extern "C" {

typedef RBTree UintSet;

UintSet* UintSetCreate(void);
void UintSetDestroy(UintSet* set);
void UintSetClear(UintSet* set);
int UintSetInsert(UintSet* set, uint64_t key);
int UintSetDelete(UintSet* set, uint64_t key);
int UintSetFind(UintSet* set, uint64_t key);
int UintSetSize(UintSet* set);
// The smallest and largest key of a non-empty set.
uint64_t UintSetMin(UintSet* set);
uint64_t UintSetMax(UintSet* set);
void* UintSetInorder(UintSet* set, RBTreeVisit function, void* argument);

}
