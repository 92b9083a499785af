/*
 * Keeps the process-wide registry of sockets, ports and grounds, and hands out socket ids. The
 * manager is created on first use and reached through an atomic pointer; its maps and user counts
 * change under its own lock. Opening a connection or a listener finds or creates a port record,
 * ties it to one ground and counts its users, and the delete calls undo those counts. Full cleanup
 * and the release of a single ground take the pointers under the lock, let go of it, and then free
 * each record on the ground where its events run.
 */
#include "united_scudt.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <event2/util.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "SockMs.h"
#include "establish_scudt.h"

// A plain copy of g_united, written together with it under g_lifeMutex; the functions here read
// the atomic one.
SctUnited* glbUnitedObj = nullptr;

namespace {

// Serializes creating the manager, SctCleanup and SctReleaseGround. Where both are needed it is
// taken before the manager's own lock; the opposite order could deadlock.
std::mutex g_lifeMutex;
std::atomic<SctUnited*> g_united{nullptr};

// The ground's address serves as its map key, and SctUnitedDebug turns the key back into a
// pointer.
uint64_t groundKey(GroundMs* g) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(g)); }

SctUnited* createManager()
{
    // Zeroed memory means the manager starts with closing at 0 and no foreign function.
    SctUnited* u = static_cast<SctUnited*>(MsCalloc(1, sizeof(SctUnited)));
    if (u == nullptr)
        return nullptr;
    u->sockets = UintMapCreate(nullptr);
    u->ports = UintMapCreate(nullptr);
    u->grounds = UintMapCreate(nullptr);
    u->ids = UintSetCreate();
    LockMsInit(&u->lock);
    return u;
}

// Under the lock: a fresh positive id never issued before in this manager.
int newId(SctUnited* u)
{
    for (;;) {
        int32_t id = 0;
        evutil_secure_rng_get_bytes(&id, sizeof id);
        // INT32_MIN has no positive counterpart, so negating it would overflow. 0 is kept free
        // because a listenId of 0 means that the port does not listen.
        if (id == INT32_MIN || id == 0)
            continue;
        if (id < 0)
            id = -id;
        MsDebugLine("%s:%d: %X\n", "GenerateSockId", __LINE__, static_cast<unsigned>(id));
        // The insert fails for a number already in the set, and the loop draws again. Ids stay in
        // the set after their socket is deleted, so a late packet for a closed socket cannot match
        // a new one.
        if (UintSetInsert(u->ids, static_cast<uint64_t>(id)))
            return id;
    }
}

// Needs the manager's lock. A created entry starts with 0 users and no ports; the caller has to
// add the user that keeps it.
SctGround* groundEntry(SctUnited* u, GroundMs* g, bool create)
{
    SctGround* entry = static_cast<SctGround*>(MsNodeData(UintMapFind(u->grounds, groundKey(g))));
    if (entry != nullptr || !create)
        return entry;
    entry = static_cast<SctGround*>(MsCalloc(1, sizeof(SctGround)));
    if (entry == nullptr)
        return nullptr;
    entry->ports = UintSetCreate();
    UintMapInsert(u->grounds, groundKey(g), entry, 0);
    MsDebugLine("%s:%d: Ground num : %d\n", __func__, __LINE__, UintMapSize(u->grounds));
    return entry;
}

void addUser(SctUnited* u, GroundMs* g)
{
    SctGround* entry = groundEntry(u, g, true);
    if (entry == nullptr)
        return;
    // Counts the sockets on the ground plus its listening ports: newSocket and SctUnitedNewListen
    // each add one.
    entry->users++;
    MsDebugLine("%s:%d: Ground %p addto %d user\n", __func__, __LINE__, static_cast<void*>(g), entry->users);
}

// May free the entry, so the caller must not use it afterwards. A port record without users can
// outlive its ground's entry, which is why SctUnitedDeletePort accepts a missing one.
void dropEntryIfUnused(SctUnited* u, GroundMs* g, SctGround* entry)
{
    if (entry->users > 0)
        return;
    UintMapDelete(u->grounds, groundKey(g), nullptr, nullptr);
    UintSetDestroy(entry->ports);
    MsFree(entry);
}

void removeUser(SctUnited* u, GroundMs* g)
{
    SctGround* entry = groundEntry(u, g, false);
    if (entry == nullptr) {
        MsDebugLine("%s:%d: Bug! SctGround not found!\n", __func__, __LINE__);
        return;
    }
    entry->users--;
    MsDebugLine("%s:%d: Ground %p removeto %d user\n", __func__, __LINE__, static_cast<void*>(g), entry->users);
    dropEntryIfUnused(u, g, entry);
}

// Needs the manager's lock. The new port has no users yet; the caller adds a socket or makes it
// listen.
SctPort* newPort(SctUnited* u, GroundMs* g, int udp, const struct sockaddr_in* local)
{
    SctPort* port = static_cast<SctPort*>(MsCalloc(1, sizeof(SctPort)));
    if (port == nullptr)
        return nullptr;
    port->ground = g;
    port->base = GroundMsGetBase(g);
    port->udp = udp;
    port->local = *local;
    port->portNumber = ntohs(local->sin_port);
    port->sockets = UintMapCreate(nullptr);
    // If the port cannot be registered, the half-built record is taken back here, so a caller sees
    // either a registered port or null.
    if (port->sockets == nullptr || UintMapInsert(u->ports, port->portNumber, port, 0) == nullptr) {
        UintMapDestroy(port->sockets);
        MsFree(port);
        return nullptr;
    }
    MsDebugLine("%s:%d: Insert port %p %d\n", __func__, __LINE__, static_cast<void*>(port), port->portNumber);
    // The ground's own set of port numbers lets SctUnitedNewConnect find a port for a descriptor
    // that is not bound yet.
    SctGround* entry = groundEntry(u, g, true);
    if (entry != nullptr)
        UintSetInsert(entry->ports, port->portNumber);
    return port;
}

SctSocket* newSocket(SctUnited* u, SctPort* port)
{
    SctSocket* s = static_cast<SctSocket*>(MsCalloc(1, sizeof(SctSocket)));
    if (s == nullptr)
        return nullptr;
    s->id = newId(u);
    s->port = port;
    // A socket is counted twice: on its port, which then cannot be deleted, and on its ground,
    // whose entry then stays. SctUnitedDeleteSocket takes both back.
    port->users++;
    UintMapInsert(u->sockets, static_cast<uint32_t>(s->id), s, 0);
    addUser(u, port->ground);
    return s;
}

bool boundAddress(int udp, struct sockaddr_in* local)
{
    // A local port of 0 means that the descriptor is not bound yet.
    return GetSockAddr(udp, local) == 0 && local->sin_port != 0;
}

// Each call sets one of the two pointers, matching the step it is passed to. The struct lives on
// the caller's stack, so the step has to finish before GroundMsCtrlNor returns.
struct CleanupArgs {
    SctSocket* socket;
    SctPort* port;
};

void cleanupSocketStep(void* argument, void*)
{
    SctSocketFreeRecord(static_cast<CleanupArgs*>(argument)->socket);
}

void cleanupPortStep(void* argument, void*)
{
    SctPort* port = static_cast<CleanupArgs*>(argument)->port;
    // The event is removed before the record is freed; otherwise libevent could still call back
    // with a pointer to freed memory.
    if (port->recvEvent != nullptr)
        event_del(port->recvEvent);
    SctPortFreeRecord(port);
}

struct Collected {
    std::vector<void*> values;
};

// Gathers the values during the walk, so that the caller can delete from the map or free the
// records once the walk is over.
void* collect(MsNode* node, void* argument)
{
    static_cast<Collected*>(argument)->values.push_back(MsNodeData(node));
    return nullptr;
}

// A value of one of the manager's maps; -1 while closing or when absent.
int findUnderLock(UintMap* SctUnited::*map, uint64_t key, void** value)
{
    // Loads the pointer directly and not through SctUnitedGet, so a lookup does not create a
    // manager. On the early returns *value is untouched, and callers preset it to null.
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    int r = -1;
    if (!u->closing) {
        *value = MsNodeData(UintMapFind(u->*map, key));
        r = *value != nullptr ? 0 : -1;
    }
    UnlockMs(&u->lock);
    return r;
}

}  // namespace

extern "C" {

SctUnited* SctUnitedGet(void)
{
    SctUnited* u = g_united.load();
    if (u != nullptr)
        return u;
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    // Checked again under the mutex, because another thread may have created the manager after the
    // first load. Without this, two threads could each build one.
    u = g_united.load();
    if (u == nullptr) {
        u = createManager();
        glbUnitedObj = u;
        // Stored last, so other threads see a finished manager. If creation failed, null is stored
        // and the next call tries again.
        g_united.store(u);
    }
    return u;
}

int SctStartup(SctForeignFunc foreign, void* value)
{
    SctUnited* u = SctUnitedGet();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    // A later call replaces the earlier pair. Both are set under one lock, so a reader cannot get
    // the function of one call with the value of another.
    u->foreign = foreign;
    u->foreignValue = value;
    UnlockMs(&u->lock);
    return 0;
}

int SctUnitedIsStarted(void)
{
    // Asking does not create the manager: the answer is 0 before the first use, during cleanup and
    // after it.
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return 0;
    LockMs(&u->lock);
    int started = !u->closing;
    UnlockMs(&u->lock);
    return started;
}

int SctCleanup(void)
{
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    SctUnited* u = g_united.load();
    if (u == nullptr) {
        MsDebugHere(__func__, __LINE__);
        return -1;
    }
    Collected sockets;
    Collected ports;
    LockMs(&u->lock);
    // From here on lookups, new sockets and the delete calls are refused, so the collected
    // pointers stay the complete list and cleanup alone frees them.
    u->closing = 1;
    UintMapInorder(u->sockets, collect, &sockets);
    UintMapInorder(u->ports, collect, &ports);
    // Released before the ground calls: code on a ground may itself be waiting for this lock, and
    // holding it here would then deadlock.
    UnlockMs(&u->lock);
    // Each record is freed on its own ground, where its events run.
    for (void* v : sockets.values) {
        SctSocket* s = static_cast<SctSocket*>(v);
        CleanupArgs args = {s, nullptr};
        // Sockets go before ports, since the ground is read through s->port and the port record
        // must still exist.
        GroundMsCtrlNor(s->port->ground, cleanupSocketStep, &args, nullptr);
    }
    for (void* v : ports.values) {
        SctPort* p = static_cast<SctPort*>(v);
        CleanupArgs args = {nullptr, p};
        GroundMsCtrlNor(p->ground, cleanupPortStep, &args, nullptr);
    }
    // Cleared after the records are gone but before the maps are destroyed. A later SctUnitedGet
    // builds a new manager with an empty id set.
    g_united.store(nullptr);
    glbUnitedObj = nullptr;
    UintMapDestroy(u->sockets);
    UintMapDestroy(u->ports);
    Collected grounds;
    UintMapInorder(u->grounds, collect, &grounds);
    for (void* v : grounds.values) {
        SctGround* g = static_cast<SctGround*>(v);
        // The entries belong to the grounds map, but their port sets are separate allocations and
        // have to be destroyed one by one.
        UintSetDestroy(g->ports);
        MsFree(g);
    }
    UintMapDestroy(u->grounds);
    UintSetDestroy(u->ids);
    LockMsDestroy(&u->lock);
    MsFree(u);
    return 0;
}

// Must be called while the ground still runs, because the records are freed on it. Unlike
// SctCleanup it leaves the manager open, so other grounds keep working.
int SctReleaseGround(GroundMs* ground)
{
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    SctUnited* u = g_united.load();
    if (u == nullptr || ground == nullptr)
        return -1;
    Collected all;
    Collected sockets;
    Collected ports;
    LockMs(&u->lock);
    UintMapInorder(u->sockets, collect, &all);
    for (void* v : all.values) {
        SctSocket* s = static_cast<SctSocket*>(v);
        if (s->port->ground != ground)
            continue;
        sockets.values.push_back(s);
        // Taken out of the map under the lock, so no lookup can find the socket once its freeing
        // begins. Deleting is possible here because the walk ended before this loop.
        UintMapDelete(u->sockets, static_cast<uint32_t>(s->id), nullptr, nullptr);
    }
    all.values.clear();
    UintMapInorder(u->ports, collect, &all);
    for (void* v : all.values) {
        SctPort* p = static_cast<SctPort*>(v);
        if (p->ground != ground)
            continue;
        ports.values.push_back(p);
        UintMapDelete(u->ports, p->portNumber, nullptr, nullptr);
    }
    SctGround* entry = groundEntry(u, ground, false);
    if (entry != nullptr) {
        // The entry goes whatever its user count says, since everything counted in it is being
        // removed here.
        UintMapDelete(u->grounds, groundKey(ground), nullptr, nullptr);
        UintSetDestroy(entry->ports);
        MsFree(entry);
    }
    UnlockMs(&u->lock);
    // Each record is freed on the ground, where its events run.
    for (void* v : sockets.values) {
        CleanupArgs args = {static_cast<SctSocket*>(v), nullptr};
        // Sockets before ports again, with the lock already released.
        GroundMsCtrlNor(ground, cleanupSocketStep, &args, nullptr);
    }
    for (void* v : ports.values) {
        CleanupArgs args = {nullptr, static_cast<SctPort*>(v)};
        GroundMsCtrlNor(ground, cleanupPortStep, &args, nullptr);
    }
    return 0;
}

int SctUnitedNewConnect(const SctOpenParam* param, SctSocket** socket)
{
    *socket = nullptr;
    SctUnited* u = SctUnitedGet();
    if (u == nullptr)
        return -1;
    // Without a ground or a descriptor the result is 0 with a null socket, so a caller has to look
    // at *socket as well.
    if (param->ground == nullptr || param->udp < 0)
        return 0;
    struct sockaddr_in local;
    bool bound = boundAddress(param->udp, &local);
    LockMs(&u->lock);
    if (u->closing) {
        UnlockMs(&u->lock);
        return -1;
    }
    SctPort* port = nullptr;
    if (bound) {
        // A descriptor bound to port 5000 is looked up under 5000. The first socket creates the
        // record, and a second one on the same descriptor shares it.
        port = static_cast<SctPort*>(MsNodeData(UintMapFind(u->ports, ntohs(local.sin_port))));
        if (port != nullptr && port->ground != param->ground) {
            // Every socket of a port lives on the port's ground.
            UnlockMs(&u->lock);
            return -1;
        }
        if (port == nullptr)
            port = newPort(u, param->ground, param->udp, &local);
    } else {
        SctGround* entry = groundEntry(u, param->ground, false);
        // An unbound descriptor is bound to a port the system picks. The socket still joins the
        // ground's highest-numbered known port if there is one: with 4000 and 5200 registered it
        // takes 5200. A record for the newly bound port is made only when none was found.
        BindPort(param->udp, 0);
        if (entry != nullptr && UintSetSize(entry->ports) > 0)
            port = static_cast<SctPort*>(MsNodeData(UintMapFind(u->ports, UintSetMax(entry->ports))));
        if (port == nullptr && boundAddress(param->udp, &local))
            port = newPort(u, param->ground, param->udp, &local);
    }
    if (port != nullptr)
        *socket = newSocket(u, port);
    UnlockMs(&u->lock);
    return *socket != nullptr ? 0 : -1;
}

int SctUnitedNewListen(const SctListenParam* param, SctPort** result)
{
    *result = nullptr;
    SctUnited* u = SctUnitedGet();
    if (u == nullptr || param->open.ground == nullptr || param->open.udp < 0)
        return -1;
    struct sockaddr_in local;
    // Binds if needed and reads the address again, as the number the system chose is known only
    // afterwards.
    if (!boundAddress(param->open.udp, &local)) {
        BindPort(param->open.udp, 0);
        if (!boundAddress(param->open.udp, &local))
            return -1;
    }
    LockMs(&u->lock);
    // A listener needs a port number of its own: one already registered is refused, even if only
    // connecting sockets use it.
    if (u->closing || UintMapFind(u->ports, ntohs(local.sin_port)) != nullptr) {
        UnlockMs(&u->lock);
        return -1;
    }
    SctPort* port = newPort(u, param->open.ground, param->open.udp, &local);
    if (port != nullptr) {
        // A value other than 0 marks the port as listening. SctUnitedDeletePort relies on it to
        // take back the ground user added below.
        port->listenId = newId(u);
        port->mss = param->open.mss;
        port->inLimit = param->open.inLimit;
        port->outLimit = param->open.outLimit;
        // The windows are whole packets, rounded down: 65,536 / 1400 gives 46. The mss must not be
        // 0 here.
        port->rcvWin = param->open.inLimit / param->open.mss;
        port->sndWin = param->open.outLimit / param->open.mss;
        // A backlog of 0 or less becomes 1, so that at least one connection can wait.
        port->backlog = param->backlog > 0 ? param->backlog : 1;
        port->accept = param->accept;
        port->acceptUser = param->user;
        addUser(u, port->ground);
    }
    UnlockMs(&u->lock);
    *result = port;
    return port != nullptr ? 0 : -1;
}

int SctUnitedNewAccepted(SctPort* port, SctSocket** socket)
{
    *socket = nullptr;
    SctUnited* u = SctUnitedGet();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    if (!u->closing)
        *socket = newSocket(u, port);
    UnlockMs(&u->lock);
    return *socket != nullptr ? 0 : -1;
}

// Takes the socket out of the registry and leaves the record itself alone. During cleanup it
// returns -1 and changes nothing, because SctCleanup already holds the pointer and will free it.
int SctUnitedDeleteSocket(SctSocket* s)
{
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    if (u->closing) {
        UnlockMs(&u->lock);
        return -1;
    }
    UintMapDelete(u->sockets, static_cast<uint32_t>(s->id), nullptr, nullptr);
    s->port->users--;
    // Last, because it may free the ground's entry when this was the final user.
    removeUser(u, s->port->ground);
    UnlockMs(&u->lock);
    return 0;
}

int SctUnitedDeletePort(SctPort* port)
{
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    // A socket may have joined since the ground last looked.
    if (u->closing || port->users > 0) {
        UnlockMs(&u->lock);
        return -1;
    }
    // Compares the record and not just the number, so that another port registered under the same
    // number is not removed by mistake.
    if (MsNodeData(UintMapFind(u->ports, port->portNumber)) == port)
        UintMapDelete(u->ports, port->portNumber, nullptr, nullptr);
    SctGround* entry = groundEntry(u, port->ground, false);
    // Has to come before the user is removed, since that can free the entry together with this
    // set.
    if (entry != nullptr)
        UintSetDelete(entry->ports, port->portNumber);
    // A listening port gives back the user it added when opened. Another port never counted
    // itself, so its ground's entry is dropped only if no one else uses it.
    if (port->listenId != 0)
        removeUser(u, port->ground);
    else if (entry != nullptr)
        dropEntryIfUnused(u, port->ground, entry);
    UnlockMs(&u->lock);
    return 0;
}

int SctUnitedFindSock(int id, SctSocket** socket)
{
    void* found = nullptr;
    // The cast gives the same unsigned key that newSocket used. When nothing is found, *socket
    // ends up null.
    int r = findUnderLock(&SctUnited::sockets, static_cast<uint32_t>(id), &found);
    *socket = static_cast<SctSocket*>(found);
    return r;
}

int SctUnitedFindPort(uint16_t portNumber, SctPort** port)
{
    void* found = nullptr;
    int r = findUnderLock(&SctUnited::ports, portNumber, &found);
    *port = static_cast<SctPort*>(found);
    return r;
}

// Draws from the same set as the sockets, so the number cannot collide with a socket's id. On
// failure *id is left as it was.
int SctUnitedGetNewId(int* id)
{
    SctUnited* u = SctUnitedGet();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    int r = -1;
    if (!u->closing) {
        *id = newId(u);
        r = 0;
    }
    UnlockMs(&u->lock);
    return r;
}

int SctUnitedGetMsgFun(SctForeignFunc* function, void** value)
{
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return -1;
    LockMs(&u->lock);
    int r = -1;
    // Function and value are copied under one lock and so come from the same SctStartup call. On
    // -1 neither output is written.
    if (!u->closing) {
        *function = u->foreign;
        *value = u->foreignValue;
        r = 0;
    }
    UnlockMs(&u->lock);
    return r;
}

void SctUnitedDebug(void)
{
    SctUnited* u = g_united.load();
    if (u == nullptr)
        return;
    LockMs(&u->lock);
    // The lock is held for the whole listing, because stepping from node to node needs a tree that
    // does not change.
    for (MsNode* n = UintMapMin(u->sockets); n != nullptr; n = RBTreeBiger(u->sockets, n)) {
        SctSocket* s = static_cast<SctSocket*>(MsNodeData(n));
        MsDebugLine("%s:%d: sockId:%X  -> port %d\n", __func__, __LINE__, static_cast<unsigned>(s->id),
                    s->port->portNumber);
    }
    for (MsNode* n = UintMapMin(u->ports); n != nullptr; n = RBTreeBiger(u->ports, n)) {
        SctPort* p = static_cast<SctPort*>(MsNodeData(n));
        MsDebugLine("%s:%d: Port: %d -> Ground %p\n", __func__, __LINE__, p->portNumber, static_cast<void*>(p->ground));
    }
    for (MsNode* n = UintMapMin(u->grounds); n != nullptr; n = RBTreeBiger(u->grounds, n)) {
        SctGround* g = static_cast<SctGround*>(MsNodeData(n));
        MsDebugLine("%s:%d: Ground %p has %d user, \n", __func__, __LINE__,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(UintMapGetKey(n))), g->users);
    }
    // Lists the ids issued so far, including those of sockets already deleted.
    for (MsNode* n = RBTreeMin(u->ids); n != nullptr; n = RBTreeBiger(u->ids, n))
        MsDebugText("%X ", static_cast<unsigned>(UintMapGetKey(n)));
    MsDebugText("\n");
    UnlockMs(&u->lock);
}

}
