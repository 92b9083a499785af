// One non-recursive system mutex with default attributes. A failing system
// call is a programming error and stops the process with its assertion text.
#pragma once

#include <pthread.h>

#include "Lockable.h"

namespace talk_base {

class Mutex : public Lockable {
public:
    Mutex();
    ~Mutex() override;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() override;
    void unlock() override;
    pthread_mutex_t* getId() { return &mutex_; }

private:
    pthread_mutex_t mutex_;
};

}  // namespace talk_base
