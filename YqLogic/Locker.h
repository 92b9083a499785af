// Holds a LockableObject locked for its own lifetime; a null object is
// neither locked nor unlocked.
#pragma once

#include "LockableObject.h"

class Locker {
public:
    explicit Locker(LockableObject* object);
    ~Locker();
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    LockableObject* _object;
};
