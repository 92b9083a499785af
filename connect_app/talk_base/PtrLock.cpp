/*
 * Locks in the constructor and unlocks in the destructor, keeping the pointer so both skip a null
 * lockable alike.
 */
#include "PtrLock.h"

namespace talk_base {

PtrLock::PtrLock(Lockable* lockable, int type) : lockable_(lockable)
{
    if (lockable_ == nullptr)
        return;
    if (type == 1)
        lockable_->readlock();
    else if (type == 2)
        lockable_->writelock();
    else
        lockable_->lock();
}

PtrLock::~PtrLock()
{
    if (lockable_ != nullptr)
        lockable_->unlock();
}

}  // namespace talk_base
