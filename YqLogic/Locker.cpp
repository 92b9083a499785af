/*
 * Locks an object on construction and unlocks it on destruction; the object must outlive the
 * locker.
 */
#include "Locker.h"

Locker::Locker(LockableObject* object) : _object(object)
{
    if (_object != nullptr)
        _object->lock();
}

Locker::~Locker()
{
    if (_object != nullptr)
        _object->unlock();
}
