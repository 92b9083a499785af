/*
 * Runs a libevent loop on its own thread and lets other threads execute functions there. A caller
 * writes a fixed-size record into its end of a socket pair; the loop reads it, runs the function
 * and, for a waited-for step, sends 16 result bytes back. Calls made on the loop thread skip the
 * pair and run directly. The mold's lock keeps callers apart, so a reply reaches the thread that
 * asked. Shutdown travels as a step too, and the base and sockets are freed after the thread has
 * been dealt with.
 */
#include "ground_event_ms.h"

#include <errno.h>
#include <mutex>
#include <new>
#include <signal.h>
#include <event2/event.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <qd/QdBase.h>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "SockMs.h"

namespace {

// Generic type that carries either kind of step in a record; runCommand casts it back according to
// asynchronous before calling it.
typedef void (*AnyFunc)(void);

// Written whole into the caller side and read whole on the loop side; the
// pair keeps record boundaries, so a record is never taken in pieces.
struct GroundCommand {
    AnyFunc function;
    uint8_t argument[16];
    int32_t asynchronous;
    int32_t padding;
};
static_assert(sizeof(GroundCommand) == 32, "command record is 32 bytes");
static_assert(sizeof(GroundEventParam) == 16, "step argument is 16 bytes");

// Does nothing; GroundMsInit sends it to learn that the loop answers.
void emptyStep(void*, void*) {}

bool sendAll(int fd, const void* data, size_t size)
{
    for (;;) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. A record
        // goes out whole or the call counts as failed; only an interrupted send is repeated.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(size))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

ssize_t recvRecord(int fd, void* data, size_t size, int flags)
{
    for (;;) {
        ssize_t n = recv(fd, data, size, flags);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Runs one record on the loop thread and answers a waited-for one.
void runCommand(GroundMs* g, GroundCommand* cmd)
{
    if (cmd->asynchronous) {
        reinterpret_cast<GroundMsAsynFunc>(cmd->function)(cmd->argument);
        return;
    }
    uint8_t result[16];
    // Zeroed first, so a step that writes no result still answers with status 0.
    memset(result, 0, sizeof result);
    reinterpret_cast<GroundMsFunc>(cmd->function)(cmd->argument, result);
    // The reply is sent even for steps without a result, because the caller is blocked waiting for
    // it.
    if (!sendAll(g->pair[0], result, sizeof result))
        MsDebugHere("GroundPairCtrl", __LINE__);
}

void GroundPairCtrl(evutil_socket_t, short, void* arg)
{
    GroundMs* g = static_cast<GroundMs*>(arg);
    GroundCommand cmd;
    ssize_t n = recvRecord(g->pair[0], &cmd, sizeof cmd, 0);
    if (n == static_cast<ssize_t>(sizeof cmd)) {
        runCommand(g, &cmd);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    MsDebugLine("%s:%d: bug! %d\n", __func__, __LINE__, static_cast<int>(n));
    // A closed pair stays readable, so without removing the event the loop would call this
    // function endlessly.
    if (n == 0)
        event_del(g->pairEvent);  // the caller side is gone
}

struct ExitArgs {
    GroundMs* ground;
    GroundMsLastCb last;
};
static_assert(sizeof(ExitArgs) == 16, "fits the argument block");

void GroundMsExitLoop(void* argument, void*)
{
    ExitArgs* a = static_cast<ExitArgs*>(argument);
    GroundMs* g = a->ground;
    // A separate record, because a points into the one GroundPairCtrl is still holding.
    GroundCommand cmd;
    ssize_t n;
    // Runs whatever is still queued without blocking. The usual end is -1 for an empty pair; a
    // closed pair or a record of the wrong size is logged.
    while ((n = recvRecord(g->pair[0], &cmd, sizeof cmd, MSG_DONTWAIT)) == static_cast<ssize_t>(sizeof cmd))
        runCommand(g, &cmd);
    if (n != -1)
        MsDebugLine("%s:%d: Warning! %d\n", __func__, __LINE__, static_cast<int>(n));
    if (a->last != nullptr)
        a->last(g->user);
    // Takes effect after the current callback returns, so runCommand still sends the reply that
    // GroundMsStop or GroundMsDestroy is waiting for.
    event_base_loopbreak(g->base);
}

void* GroundMainLoop(void* arg)
{
    GroundMs* g = static_cast<GroundMs*>(arg);
    // Stored before loopKnown is set, so a thread that sees the flag also sees a valid thread id.
    g->loopThread = pthread_self();
    g->loopKnown.store(true);
    MsDebugLine("%s:%d: %s Start!\n", __func__, __LINE__, g->name);
    // This persistent event also keeps the dispatch below running, since a loop without events
    // would return at once.
    g->pairEvent = event_new(g->base, g->pair[0], EV_READ | EV_PERSIST, GroundPairCtrl, g);
    if (g->pairEvent != nullptr)
        event_add(g->pairEvent, nullptr);
    // Runs before the loop dispatches, so it has finished by the time GroundMsInit receives its
    // reply. Steps it calls on this ground run directly.
    if (g->start != nullptr)
        g->start(g, g->user);
    event_base_dispatch(g->base);
    MsDebugLine("%s:%d: End\n", __func__, __LINE__);
    return nullptr;
}

struct event_base* newPreciseBase()
{
    // The loop's bufferevents write with writev, which raises SIGPIPE on a
    // peer that has closed: that must be an error on the connection, not
    // the end of the process.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { signal(SIGPIPE, SIG_IGN); });
    // Pacing needs sub-millisecond timers; the epoll back end otherwise
    // rounds every wait up to whole milliseconds.
    struct event_config* cfg = event_config_new();
    if (cfg == nullptr)
        return nullptr;
    event_config_set_flag(cfg, EVENT_BASE_FLAG_PRECISE_TIMER);
    struct event_base* base = event_base_new_with_config(cfg);
    event_config_free(cfg);
    return base;
}

// A ground whose thread does not run takes no commands.
bool takesCommands(GroundMs* g, const char* function)
{
    if (g->mold.started.load())
        return true;
    MsDebugLine("%s:%d: Thread not build! %d, %p\n", function, __LINE__, g->mold.started.load(), static_cast<void*>(g));
    return false;
}

GroundCommand makeCommand(AnyFunc function, const void* argument, int asynchronous)
{
    GroundCommand cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.function = function;
    cmd.asynchronous = asynchronous;
    // Copies a full 16 bytes, so a non-null argument must point to at least that many, even if the
    // step uses fewer.
    if (argument != nullptr)
        memcpy(cmd.argument, argument, sizeof cmd.argument);
    return cmd;
}

void freeGround(GroundMs* g)
{
    // The event is freed before the base it belongs to. Null checks cover a ground whose setup
    // stopped halfway.
    if (g->pairEvent != nullptr)
        event_free(g->pairEvent);
    if (g->base != nullptr)
        event_base_free(g->base);
    close(g->pair[0]);
    close(g->pair[1]);
    // The object was built in MsCalloc memory with placement new, so it is destroyed by hand and
    // then given back to MsFree.
    g->~GroundMs();
    MsFree(g);
}

}  // namespace

extern "C" {

GroundMs* GroundMsInit(const char* name, void* user, GroundMsStartCb start)
{
    void* memory = MsCalloc(1, sizeof(GroundMs));
    if (memory == nullptr) {
        MsDebugHere(__func__, __LINE__);
        return nullptr;
    }
    GroundMs* g = new (memory) GroundMs();
    int r = socketpair(AF_UNIX, SOCK_SEQPACKET, 0, g->pair);
    if (r != 0) {
        MsDebugLine("%s:%d: %d\n", __func__, __LINE__, r);
        MsDebugLine("%s:%d: %s\n", __func__, __LINE__, strerror(errno));
        g->~GroundMs();
        MsFree(g);
        return nullptr;
    }
    // Callers block on their end while waiting for a reply; the loop's end must not block, or a
    // wakeup without a record would stall the loop.
    SetSockBlock(g->pair[1]);
    SetSockNoBlock(g->pair[0]);
    g->base = newPreciseBase();
    if (g->base == nullptr) {
        MsDebugHere(__func__, __LINE__);
        freeGround(g);
        return nullptr;
    }
    g->user = user;
    g->start = start;
    qd::writeText(g->name, name != nullptr ? name : "");
    if (!ThrMoldCreate(&g->mold, GroundMainLoop, g)) {
        MsDebugHere(__func__, __LINE__);
        freeGround(g);
        return nullptr;
    }
    GroundCommand cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.function = reinterpret_cast<AnyFunc>(emptyStep);
    if (!sendAll(g->pair[1], &cmd, sizeof cmd)) {
        MsDebugHere(__func__, __LINE__);
        return g;
    }
    uint8_t reply[16];
    // Blocks until the loop thread has run the empty step, so a ground returned from here has
    // finished its start callback and is taking commands.
    ssize_t n = recvRecord(g->pair[1], reply, sizeof reply, 0);
    if (n != static_cast<ssize_t>(sizeof reply)) {
        MsDebugLine("%s:%d: Error! %d\n", __func__, __LINE__, static_cast<int>(n));
        GroundMsDestroy(g, nullptr);
        return nullptr;
    }
    return g;
}

int GroundMsIsOwnThread(GroundMs* g)
{
    return g->loopKnown.load() && pthread_equal(pthread_self(), g->loopThread);
}

int GroundMsCtrlNor(GroundMs* g, GroundMsFunc function, const void* argument, void* result)
{
    // Waiting for the pair on the loop thread would block the very thread that must answer. The
    // direct call passes argument and result through as they are, so a step may see null there,
    // where the pair would give it zeroed blocks.
    if (GroundMsIsOwnThread(g)) {
        function(const_cast<void*>(argument), result);
        return 0;
    }
    if (!takesCommands(g, __func__))
        return 0;
    GroundCommand cmd = makeCommand(reinterpret_cast<AnyFunc>(function), argument, 0);
    uint8_t scratch[16];
    // Held from sending to receiving, so replies cannot be mixed up between callers. Other callers
    // of this ground wait meanwhile, and two grounds whose steps wait for each other would block
    // for good.
    ThrMoldLock(&g->mold);
    bool ok = sendAll(g->pair[1], &cmd, sizeof cmd);
    if (ok)
        ok = recvRecord(g->pair[1], result != nullptr ? result : scratch, 16, 0) == 16;
    ThrMoldUnlock(&g->mold);
    if (!ok) {
        MsDebugHere(__func__, __LINE__);
        return 0;
    }
    return 1;
}

int GroundMsAsyn(GroundMs* g, GroundMsAsynFunc function, const void* argument)
{
    if (GroundMsIsOwnThread(g)) {
        // On the loop thread a posted step runs immediately, before this call returns, not after
        // the current callback.
        function(const_cast<void*>(argument));
        return 0;
    }
    if (!takesCommands(g, __func__))
        return 0;
    // The argument block is copied into the record, so the caller may reuse it at once. Whatever
    // its pointers refer to must live until the step has run.
    GroundCommand cmd = makeCommand(reinterpret_cast<AnyFunc>(function), argument, 1);
    ThrMoldLock(&g->mold);
    if (!sendAll(g->pair[1], &cmd, sizeof cmd))
        MsDebugHere(__func__, __LINE__);
    ThrMoldUnlock(&g->mold);
    return 0;
}

void GroundMsStop(GroundMs* g)
{
    if (g == nullptr || !g->mold.started.load())
        return;
    // The loop thread cannot wait for its own end, so the request is logged and ignored.
    if (GroundMsIsOwnThread(g)) {
        MsDebugHere(__func__, __LINE__);
        return;
    }
    ExitArgs args = {g, nullptr};
    // Ends the loop but keeps the ground's memory, base and sockets, which GroundMsDestroy
    // releases.
    GroundMsCtrlNor(g, GroundMsExitLoop, &args, nullptr);
    ThrMoldDestroy(&g->mold);
}

void GroundMsDestroy(GroundMs* g, GroundMsLastCb last)
{
    if (g == nullptr)
        return;
    if (GroundMsIsOwnThread(g)) {
        // The loop cannot free itself while it runs.
        MsDebugHere(__func__, __LINE__);
        return;
    }
    // last runs on the loop thread after the queued records, while the base still exists. A ground
    // whose thread is not running is freed without calling it.
    if (g->mold.started.load()) {
        ExitArgs args = {g, last};
        GroundMsCtrlNor(g, GroundMsExitLoop, &args, nullptr);
        ThrMoldDestroy(&g->mold);
    }
    freeGround(g);
}

struct event_base* GroundMsGetBase(GroundMs* g) { return g->base; }

// Leaves the loop once the running callback returns, without draining queued records or calling a
// last callback.
void GroundMsStopSelf(GroundMs* g) { event_base_loopbreak(g->base); }

void* GroundMsGetUserData(GroundMs* g) { return g->user; }

}
