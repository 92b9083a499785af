/*
 * Gives the transport's entry points, callable from another thread, by moving the work to the
 * socket's ground. An entry point checks its arguments, puts the object and a pointer to its
 * parameters in a block, and runOn waits while a small step unpacks them and calls the function
 * that does the work. The status comes back in word 0 of the result. Opening also starts the
 * transport when needed and has the manager create the record before the first step sets it up.
 */
#include "api_scudt.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <string.h>

#include "DebugMs.h"
#include "SockMs.h"
#include "establish_scudt.h"
#include "shakehand_scudt.h"
#include "united_scudt.h"

namespace {

// Work handed to the ground: {object, parameters} in, a status word out.
int runOn(GroundMs* ground, GroundMsFunc step, void* object, void* params)
{
    GroundEventParam in;
    in.p.object = object;
    in.p.argument = params;
    GroundEventParam out;
    // Preset to failure, in case the ground runs no step and leaves the block alone.
    out.word[0] = -1;
    out.word[1] = 0;
    // The call waits, which is why params may point into the caller's stack. From a callback on
    // the ground itself the step runs at once instead of being queued, so it cannot wait for
    // itself.
    GroundMsCtrlNor(ground, step, &in, &out);
    return static_cast<int>(out.word[0]);
}

SctSocket* objectOf(void* argument) { return static_cast<SctSocket*>(static_cast<GroundEventParam*>(argument)->p.object); }

void* paramsOf(void* argument) { return static_cast<GroundEventParam*>(argument)->p.argument; }

void setResult(void* result, int value) { static_cast<GroundEventParam*>(result)->word[0] = value; }

void adjust(SctOpenParam* p)
{
    // An MSS outside 444 to 1478 falls back to 1442, not to the nearer bound: 1500 becomes 1442.
    // handshakeWellFormed demands the same range from the peer.
    if (p->mss < 444 || p->mss > 1478)
        p->mss = 1442;
    // The byte limits are clamped to 23072 and 1476608, which are 16 and 1024 times 1442, so 0
    // becomes 23072.
    if (p->inLimit <= 23071)
        p->inLimit = 23072;
    if (p->inLimit > 1476608)
        p->inLimit = 1476608;
    if (p->outLimit <= 23071)
        p->outLimit = 23072;
    if (p->outLimit > 1476608)
        p->outLimit = 1476608;
}

void initStep(void* a, void* r) { setResult(r, SctSockInitInt(objectOf(a), static_cast<SctOpenParam*>(paramsOf(a)))); }

void connectStep(void* a, void* r)
{
    setResult(r, SctSockConnectInt(objectOf(a), static_cast<struct sockaddr_in*>(paramsOf(a))));
}

void closeStep(void* a, void* r)
{
    SctSocket* s = objectOf(a);
    // Nothing is reported to the user after the close.
    s->readCb = nullptr;
    s->writeCb = nullptr;
    s->eventCb = nullptr;
    // The record outlives this step, as its release is left to a timer, but the caller must not
    // use the socket again.
    SctSocketCloseInt(s);
    setResult(r, 0);
}

// Carries one option either way: a set fills value, a get fills out, and the other stays null.
struct OptArgs {
    int option;
    const void* value;
    void* out;
};

void setOptStep(void* a, void* r)
{
    OptArgs* o = static_cast<OptArgs*>(paramsOf(a));
    setResult(r, SctSetSockOptInt(objectOf(a), o->option, o->value));
}

void getOptStep(void* a, void* r)
{
    OptArgs* o = static_cast<OptArgs*>(paramsOf(a));
    setResult(r, SctGetSockOptInt(objectOf(a), o->option, o->out));
}

void writeStep(void* a, void* r)
{
    // SocketWriteInt takes the chain over and frees it when it refuses, so nothing is freed here.
    setResult(r, SocketWriteInt(objectOf(a), static_cast<struct evbuffer_chain*>(paramsOf(a))));
}

struct ReadArgs {
    void* buffer;
    size_t size;
};

void readStep(void* a, void* r)
{
    ReadArgs* ra = static_cast<ReadArgs*>(paramsOf(a));
    setResult(r, SocketReadInt(objectOf(a), ra->buffer, ra->size));
}

void readBufferStep(void* a, void* r)
{
    setResult(r, SocketReadBufferInt(objectOf(a), static_cast<struct evbuffer*>(paramsOf(a))));
}

void listenSetupStep(void* a, void* r)
{
    SctPort* port = static_cast<SctPort*>(static_cast<GroundEventParam*>(a)->p.object);
    // Created once and kept if setup runs again; SctPendingFree is the function it gets for
    // freeing its entries.
    if (port->pending == nullptr)
        port->pending = UintMapCreate(SctPendingFree);
    setResult(r, port->pending != nullptr ? SctPortSetup(port) : -1);
}

void portCloseStep(void* a, void* r)
{
    SctPort* port = static_cast<SctPort*>(static_cast<GroundEventParam*>(a)->p.object);
    // The mark alone frees nothing: the port goes now if it has no sockets or pending handshakes,
    // otherwise when a later release finds it idle.
    port->closing = 1;
    SctReleasePortIfIdle(port);
    setResult(r, 0);
}

int setOpt(SctSocket* s, int option, const void* value)
{
    if (s == nullptr)
        return -1;
    OptArgs o = {option, value, nullptr};
    int r = runOn(s->port->ground, setOptStep, s, &o);
    if (r != 0)
        MsDebugLine("%s:%d: %p\n", "SctSetSockOpt", __LINE__, static_cast<void*>(s));
    return r;
}

int writeChain(SctSocket* s, struct evbuffer_chain* chain)
{
    if (chain == nullptr)
        return -1;
    return runOn(s->port->ground, writeStep, s, chain);
}

}  // namespace

extern "C" {

SctSocket* SctClientOpen(const SctOpenParam* param)
{
    if (param == nullptr || param->ground == nullptr) {
        MsDebugLine("%s:%d: pGround %p\n", __func__, __LINE__, param != nullptr ? static_cast<void*>(param->ground) : nullptr);
        return nullptr;
    }
    if (param->udp < 0) {
        MsDebugLine("%s:%d: sockUdp %d\n", __func__, __LINE__, param->udp);
        return nullptr;
    }
    // Works on a copy, so the adjusted values do not show in the caller's record.
    SctOpenParam p = *param;
    adjust(&p);
    if (!SctUnitedIsStarted()) {
        MsDebugLine("%s:%d: Mss:%d\n", __func__, __LINE__, p.mss);
        SctStartup(nullptr, nullptr);
    }
    SctSocket* s = nullptr;
    if (SctUnitedNewConnect(&p, &s) != 0 || s == nullptr)
        return nullptr;
    if (runOn(p.ground, initStep, s, &p) != 0)
        MsDebugHere(__func__, __LINE__);
    return s;
}

int SctConnect(SctSocket* s, const char* ip, uint16_t port)
{
    struct sockaddr_in peer;
    if (s == nullptr || IPPortToAddr(ip, port, &peer) != 1)
        return -1;
    return runOn(s->port->ground, connectStep, s, &peer);
}

int SctSockClose(SctSocket* s)
{
    if (s == nullptr)
        return -1;
    runOn(s->port->ground, closeStep, s, nullptr);
    return 0;
}

int SctSetSockOpt(SctSocket* s, int option, const void* value) { return setOpt(s, option, value); }

int SctGetSockOpt(SctSocket* s, int option, void* value)
{
    if (s == nullptr)
        return -1;
    OptArgs o = {option, nullptr, value};
    // An unknown option also ends in 0 and leaves value untouched, which is why SctGetInput and
    // SctGetOutput start from null.
    runOn(s->port->ground, getOptStep, s, &o);
    return 0;
}

int SctClientSetCb(SctSocket* s, SctReadCb read, SctWriteCb write, SctEventCb event, void* user)
{
    // Without an event callback nothing is set. Water marks and time-outs are refused until one
    // is, so this call comes before them.
    if (event == nullptr)
        return 0;
    SctCbOpt cb = {read, write, event, user};
    return setOpt(s, SCT_OPT_CALLBACKS, &cb);
}

int SctClientSetTimeouts(SctSocket* s, const struct timeval* read, const struct timeval* write)
{
    MsDebugLine("%s:%d: %p, %p\n", __func__, __LINE__, static_cast<const void*>(read), static_cast<const void*>(write));
    SctTimeoutOpt t = {read, write};
    return setOpt(s, SCT_OPT_TIMEOUTS, &t);
}

int SctClientSetWaterMark(SctSocket* s, short flags, size_t low, size_t high)
{
    SctMarkOpt m = {flags, low, high};
    return setOpt(s, SCT_OPT_WATERMARK, &m);
}

int SctSocketEnable(SctSocket* s, short flags)
{
    // The option is read back as an int, so the short is widened first; its own address would be
    // read past its end.
    int f = flags;
    return setOpt(s, SCT_OPT_ENABLE, &f);
}

int SctSocketDisable(SctSocket* s, short flags)
{
    int f = flags;
    return setOpt(s, SCT_OPT_DISABLE, &f);
}

int SctWrite(SctSocket* s, const void* data, size_t length)
{
    if (s == nullptr || (data == nullptr && length > 0))
        return -1;
    // A length of 0 gets this far but is refused later by SocketWriteInt, giving -1.
    struct evbuffer_chain* chain = evbuffer_chain_new(length);
    if (chain == nullptr)
        return -1;
    if (length > 0)
        memcpy(evbuffer_chain_get_ptr(chain), data, length);
    evbuffer_chain_set_off_len(chain, length);
    return writeChain(s, chain);
}

int SctWriteBuffer(SctSocket* s, struct evbuffer* buffer)
{
    if (s == nullptr || buffer == nullptr)
        return -1;
    int result = -1;
    struct evbuffer_chain* piece;
    // Each piece of the buffer goes out as a message of its own. On a refusal that piece is lost,
    // earlier ones stay accepted and later ones stay in the buffer; an empty buffer gives -1.
    while ((piece = evbuffer_drain_first_chain(buffer)) != nullptr) {
        if (writeChain(s, piece) != 0)
            return -1;
        result = 0;
    }
    return result;
}

int SctWriteVec(SctSocket* s, const MsVec* pairs, int count)
{
    if (s == nullptr || pairs == nullptr || count <= 0)
        return -1;
    size_t total = 0;
    // Gathers the pairs into one message and skips lengths of 0 or less: lengths 3, 0 and 5 make 8
    // bytes, with the third pair copied to offset 3.
    for (int i = 0; i < count; ++i)
        total += pairs[i].length > 0 ? static_cast<size_t>(pairs[i].length) : 0;
    if (total == 0)
        return -1;
    struct evbuffer_chain* chain = evbuffer_chain_new(total);
    if (chain == nullptr)
        return -1;
    unsigned char* at = evbuffer_chain_get_ptr(chain);
    for (int i = 0; i < count; ++i) {
        if (pairs[i].length <= 0)
            continue;
        memcpy(at, pairs[i].data, static_cast<size_t>(pairs[i].length));
        at += pairs[i].length;
    }
    evbuffer_chain_set_off_len(chain, total);
    return writeChain(s, chain);
}

int SctRead(SctSocket* s, void* buffer, size_t size)
{
    if (s == nullptr || buffer == nullptr)
        return 0;
    ReadArgs ra = {buffer, size};
    int n = runOn(s->port->ground, readStep, s, &ra);
    return n < 0 ? 0 : n;
}

int SctReadBuffer(SctSocket* s, struct evbuffer* buffer)
{
    if (s == nullptr || buffer == nullptr)
        return 0;
    int n = runOn(s->port->ground, readBufferStep, s, buffer);
    return n < 0 ? 0 : n;
}

struct evbuffer* SctGetInput(SctSocket* s)
{
    // The result is the socket's own live buffer, not a copy; it is freed with the socket.
    struct evbuffer* input = nullptr;
    SctGetSockOpt(s, SCT_OPT_INPUT, &input);
    return input;
}

ChainQueue* SctGetOutput(SctSocket* s)
{
    ChainQueue* output = nullptr;
    SctGetSockOpt(s, SCT_OPT_OUTPUT, &output);
    return output;
}

SctPort* SctListenOpen(const SctListenParam* param)
{
    if (param == nullptr || param->open.ground == nullptr || param->open.udp < 0)
        return nullptr;
    SctListenParam p = *param;
    adjust(&p.open);
    if (!SctUnitedIsStarted())
        SctStartup(nullptr, nullptr);
    SctPort* port = nullptr;
    if (SctUnitedNewListen(&p, &port) != 0 || port == nullptr)
        return nullptr;
    if (runOn(port->ground, listenSetupStep, port, nullptr) != 0)
        MsDebugHere(__func__, __LINE__);
    return port;
}

SctPort* SctServerOpen(GroundMs* ground, int udp, SctAcceptCb accept, void* user)
{
    SctListenParam p;
    memset(&p, 0, sizeof p);
    p.open.ground = ground;
    p.open.udp = udp;
    p.open.mss = 1400;
    p.open.inLimit = 65536;
    p.open.outLimit = 65536;
    p.backlog = 64;
    p.accept = accept;
    p.user = user;
    return SctListenOpen(&p);
}

int SctPortClose(SctPort* port)
{
    if (port == nullptr)
        return -1;
    return runOn(port->ground, portCloseStep, port, nullptr);
}

int SctServerEnable(SctPort*) { return 0; }

int SctServerDisable(SctPort*) { return 0; }

}
