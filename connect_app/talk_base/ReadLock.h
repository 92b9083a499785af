// Scoped read lock.
#pragma once

#include "Lock.h"

namespace talk_base {

class ReadLock : public Lock {
public:
    explicit ReadLock(Lockable& lockable) : Lock(lockable, 1) {}
};

}  // namespace talk_base
