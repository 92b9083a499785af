/*
 * Wraps the pthread mutex calls and passes each return code to check, which prints the failed
 * condition and aborts, so callers get no error to handle.
 */
#include "Mutex.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

namespace talk_base {

namespace {

void check(bool holds, const char* text, const char* function)
{
    if (holds)
        return;
    fprintf(stderr, "talk/base/mmutex: %s: Assertion `%s' failed.\n", function, text);
    abort();
}

}  // namespace

Mutex::Mutex()
{
    int rc = pthread_mutex_init(&mutex_, nullptr);
    check(rc == 0, "rc == 0", __func__);
}

Mutex::~Mutex()
{
    int rc = pthread_mutex_destroy(&mutex_);
    // Tested before the general condition because the first failing check aborts; a mutex still in
    // use is thus reported with its own text.
    check(rc != EBUSY, "rc != 16", __func__);
    check(rc == 0, "rc == 0", __func__);
}

void Mutex::lock()
{
    int rc = pthread_mutex_lock(&mutex_);
    check(rc != EINVAL, "rc != 22", __func__);
    check(rc != EDEADLK, "rc != 11", __func__);
    check(rc == 0, "rc == 0", __func__);
}

void Mutex::unlock()
{
    int rc = pthread_mutex_unlock(&mutex_);
    check(rc != EINVAL, "rc != 22", __func__);
    check(rc != EPERM, "rc != 1", __func__);
    check(rc == 0, "rc == 0", __func__);
}

}  // namespace talk_base
