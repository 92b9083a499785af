// Something that can be locked; the read and write variants default to the
// plain lock.
#pragma once

namespace talk_base {

class Lockable {
public:
    virtual ~Lockable() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void readlock() { lock(); }
    virtual void writelock() { lock(); }
};

}  // namespace talk_base
