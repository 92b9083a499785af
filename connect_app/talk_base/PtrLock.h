// Scoped lock over a Lockable that may be absent: with null nothing is
// locked or unlocked.
#pragma once

#include "Lockable.h"

namespace talk_base {

class PtrLock {
public:
    PtrLock(Lockable* lockable, int type = 0);
    virtual ~PtrLock();
    PtrLock(const PtrLock&) = delete;
    PtrLock& operator=(const PtrLock&) = delete;

private:
    Lockable* lockable_;
};

}  // namespace talk_base
