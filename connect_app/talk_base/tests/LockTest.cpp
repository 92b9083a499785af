/*
 * Checks that the scoped lock types take the variant their type number asks for and release it
 * once at the end of the scope. A recording Lockable turns each call into a letter, so order and
 * number of calls compare as one string. The later tests reach the real Mutex through its native
 * handle.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

#include "Lock.h"
#include "Mutex.h"
#include "PtrLock.h"
#include "ReadLock.h"
#include "WriteLock.h"

namespace {

class Recorder : public talk_base::Lockable {
public:
    void lock() override { log += "L"; }
    void unlock() override { log += "U"; }
    void readlock() override { log += "R"; }
    void writelock() override { log += "W"; }
    std::string log;
};

TEST(Locks, EachTypeTakesItsVariantAndUnlocks)
{
    // 1 selects the read lock and 2 the write lock; 0 and the unlisted 7 both end in the plain
    // lock.
    struct Case {
        int type;
        const char* log;
    } cases[] = {{0, "LU"}, {1, "RU"}, {2, "WU"}, {7, "LU"}};
    for (const Case& c : cases) {
        Recorder r;
        { talk_base::Lock l(r, c.type); }
        EXPECT_EQ(r.log, c.log) << c.type;
        Recorder p;
        { talk_base::PtrLock l(&p, c.type); }
        EXPECT_EQ(p.log, c.log) << c.type;
    }
    Recorder r;
    {
        talk_base::ReadLock a(r);
        talk_base::WriteLock b(r);
    }
    EXPECT_EQ(r.log, "RWUU");
    talk_base::PtrLock none(nullptr, 2);
}

TEST(Locks, WriteVariantOfMutexIsThePlainMutex)
{
    talk_base::Mutex m;
    talk_base::Lock held(m, 2);
    int rc = 0;
    // A second thread tries, since the owner's own attempt would succeed if the mutex were
    // recursive.
    std::thread other([&] {
        rc = pthread_mutex_trylock(m.getId());
        if (rc == 0)
            pthread_mutex_unlock(m.getId());
    });
    other.join();
    EXPECT_EQ(rc, EBUSY);
}

// The block runs in a child process, so the abort does not end the test run.
TEST(Locks, UnlockingAnUnheldErrorCheckingMutexDiesWithItsText)
{
    // A default mutex does not detect this; the assertion text is what a
    // failing call reports.
    EXPECT_DEATH(
        {
            talk_base::Mutex m;
            pthread_mutexattr_t attr;
            pthread_mutexattr_init(&attr);
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
            pthread_mutex_destroy(m.getId());
            pthread_mutex_init(m.getId(), &attr);
            m.unlock();
        },
        "talk/base/mmutex: unlock: Assertion `rc != 1' failed");
}

}  // namespace
