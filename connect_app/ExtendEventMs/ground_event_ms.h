// Grounds: one thread running one libevent loop, reached from other threads
// through command records written into a socket pair.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <atomic>

#include "ThreadMold.h"

struct event;
struct event_base;

extern "C" {

// The 16-byte argument and result of a step: by convention {object,
// argument} in, a status word (0 or -1) out.
typedef union GroundEventParam {
    struct {
        void* object;
        void* argument;
    } p;
    int64_t word[2];
} GroundEventParam;

typedef struct GroundMs GroundMs;

// A waited-for step: (argument, result). A posted step: (argument).
typedef void (*GroundMsFunc)(void* argument, void* result);
typedef void (*GroundMsAsynFunc)(void* argument);
typedef void (*GroundMsStartCb)(GroundMs* ground, void* user);
typedef void (*GroundMsLastCb)(void* user);

struct GroundMs {
    char name[17];
    void* user;
    ThrMold mold;
    int pair[2];  // [0] the loop side (non-blocking), [1] the caller side
    struct event* pairEvent;
    struct event_base* base;
    GroundMsStartCb start;
    pthread_t loopThread;
    std::atomic<bool> loopKnown;
};

GroundMs* GroundMsInit(const char* name, void* user, GroundMsStartCb start);
// Runs function(argument, result) on the ground and waits: 1 when the reply
// came through the pair; 0 when it ran directly on the ground's own thread
// or could not run.
int GroundMsCtrlNor(GroundMs* ground, GroundMsFunc function, const void* argument, void* result);
int GroundMsAsyn(GroundMs* ground, GroundMsAsynFunc function, const void* argument);
void GroundMsDestroy(GroundMs* ground, GroundMsLastCb last);
struct event_base* GroundMsGetBase(GroundMs* ground);
void GroundMsStop(GroundMs* ground);
void GroundMsStopSelf(GroundMs* ground);
void* GroundMsGetUserData(GroundMs* ground);
// True on the ground's own loop thread.
int GroundMsIsOwnThread(GroundMs* ground);

}
