// Scoped write lock.
#pragma once

#include "Lock.h"

namespace talk_base {

class WriteLock : public Lock {
public:
    explicit WriteLock(Lockable& lockable) : Lock(lockable, 2) {}
};

}  // namespace talk_base
