/*
 * Locks in the constructor and unlocks in the destructor, so the lockable must outlive it.
 */
#include "Lock.h"

namespace talk_base {

Lock::Lock(Lockable& lockable, int type) : lockable_(lockable)
{
    if (type == 1)
        lockable_.readlock();
    else if (type == 2)
        lockable_.writelock();
    else
        lockable_.lock();
}

Lock::~Lock() { lockable_.unlock(); }

}  // namespace talk_base
