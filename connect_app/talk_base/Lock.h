// Scoped lock over a Lockable: type 1 takes readlock(), 2 writelock(), any
// other value lock(); the destructor unlocks.
#pragma once

#include "Lockable.h"

namespace talk_base {

class Lock {
public:
    Lock(Lockable& lockable, int type = 0);
    virtual ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Lockable& lockable_;
};

}  // namespace talk_base
