// An object that can be locked; the mutex is not recursive.
#pragma once

#include <QMutex>

class LockableObject {
public:
    LockableObject() = default;
    LockableObject(const LockableObject&) = delete;
    LockableObject& operator=(const LockableObject&) = delete;

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

private:
    QMutex _mutex;
};
