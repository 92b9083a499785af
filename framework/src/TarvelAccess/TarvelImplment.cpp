/*
 * Runs the life of an engine: its connection, the loop task on the thread pool, the table of
 * pending requests and the slot for one operation that blocks until its answer. A request is
 * registered under a fresh sequence number, then sent by SendRequest, which also makes sure the
 * loop runs. CheckDelay takes out entries that waited too long and DelayCallBack tells their
 * owners. The client, the thread state, the counter and the table have separate mutexes, and user
 * callbacks run under m_cbmutex. TarvelImplmentInit must precede the first engine.
 */
#include "TarvelImplment.h"

#include "Datapusher.h"
#include "Datastatus.h"
#include "EngineClock.h"
#include "KeyManage.h"
#include "ThreadpoolImp.h"
#include "Users.h"

#include <Logsmith/Logsmith.h>

#include <condition_variable>
#include <cstdio>

namespace netaccess_tarvel {

// Both counters are shared by all engines and change only under g_counterMutex.
unsigned int TarvelImplment::m_staticid = 1;
unsigned int TarvelImplment::m_statictestnum = 1;

namespace {
std::mutex g_counterMutex;
constexpr int kInitialCache = 4096;
} // namespace

// The one synchronous operation that waits, with its tag and its result.
struct TarvelImplment::WaitSlot {
    std::mutex mutex;
    ThreadLib::Semphore sem;
    // True from ArmWait until an answer, a timeout or DisarmWait ends the wait; answers that come
    // while it is false are turned away.
    bool waiting = false;
    int kind = OPERATOR_NONE;
    unsigned int seq = 0;
    // Stays -1 unless an answer sets it, so a timeout reads as a failure.
    int result = -1;
};

// The bytes 0A and FF become "0A FF ", with a space after the last one too. Null data or a length
// of 0 or less gives an empty text.
std::string byte2hex(const char* data, int length)
{
    std::string text;
    char digits[4];
    for (int i = 0; data != nullptr && i < length; ++i) {
        // Without the cast a negative char would be widened and print as FFFFFFFF. Two digits, the
        // space and the terminator fill the four characters exactly.
        std::snprintf(digits, sizeof(digits), "%.2X ", static_cast<unsigned char>(data[i]));
        text += digits;
    }
    return text;
}

int TarvelImplment::TarvelImplmentInit()
{
    libnetwork::TcpClient_Initialize();
    ThreadpoolImp::ThreadpoolImpInit();
    KeyManage::KeyManageInit();
    Users::UsersInit();
    Jw_Write_Log(600, "TarvelImplmentInit", "TarvelImplment::TarvelImplmentInit()!");
    return 0;
}

int TarvelImplment::TarvelImplmentRelease()
{
    libnetwork::TcpClient_Finalize();
    ThreadpoolImp::ThreadpoolImpCleanup();
    KeyManage::KeyManageCleanup();
    Users::UsersCleanup();
    Jw_Write_Log(600, "TarvelImplmentRelease", "TarvelImplment::TarvelImplmentRelease()!");
    return 0;
}

// The pool, key store and user list are borrowed and not deleted by the engine. The clocks start
// at the present, so the first ages measured from them are small.
TarvelImplment::TarvelImplment()
    : m_wait(std::make_unique<WaitSlot>()), m_cache(kInitialCache, 0), m_cachesize(kInitialCache),
      m_lastheartbeat(EngineClock::Now()), m_livetime(EngineClock::Now()),
      m_threadpool(ThreadpoolImp::GetObject()), m_keymng(KeyManage::GetObject()), m_users(Users::GetObject()),
      m_lastreceive(EngineClock::Now())
{
    {
        std::lock_guard<std::mutex> lock(g_counterMutex);
        m_id = m_staticid++;
        // After 4294967295 the counter wraps to 0 and is moved on to 1, so no engine gets the id
        // 0.
        if (m_staticid == 0)
            m_staticid = 1;
        if (m_statictestnum == 0)
            m_statictestnum = 1;
        m_testnum = m_statictestnum++;
    }
    m_datastatus = new Datastatus();
    Jw_Write_Log(600, "TarvelImplment", "m_id:%u", m_id);
}

// The loop task runs on this object, so DisConnect ends it before the pusher and the status object
// are deleted.
TarvelImplment::~TarvelImplment()
{
    DisConnect();
    ReleasePusher();
    delete m_datastatus;
    // An engine that is gone can own no login.
    if (m_users != nullptr)
        m_users->RemoveUser(this);
    std::lock_guard<std::mutex> lock(m_picmutex);
    m_picbuffer = nullptr;
    m_piclength = 0;
    m_emapbuffer = nullptr;
    m_emaplength = 0;
}

// Stores the target in members, so that ConnectIn needs no arguments. The server key is also the
// one Token looks up.
int TarvelImplment::Connect(const std::string& address, int port, const std::string& serverKey, int vendor)
{
    m_ip = address;
    m_port = port;
    m_tokenext = serverKey;
    m_vendor = vendor;
    return ConnectIn();
}

int TarvelImplment::ConnectIn()
{
    std::lock_guard<std::mutex> lock(m_netmutex);
    if (m_tcpclient == nullptr)
        m_tcpclient = libnetwork::TcpClient_Create();
    // Without a client object there is no connection to report.
    if (m_tcpclient == nullptr)
        return -1;
    // The receive loop reads the socket itself, into its own cache.
    m_tcpclient->SetOwnerReads(true);
    // A client that failed to connect is dropped, since Connected and SendData take the mere
    // presence of the object for a connection.
    if (m_tcpclient->Connect(m_ip, m_port) < 0) {
        m_tcpclient->Disconnect();
        m_tcpclient.reset();
        return -1;
    }
    // Nothing of a former connection may carry over: with the old receive time, a new connection
    // would start with the silence of the last one already counted.
    ResetReceive();
    m_peerclosed = false;
    m_mediastarted = false;
    m_lastreceive = EngineClock::Now();
    m_silencereported = false;
    return 0;
}

// The loop is ended before the client is destroyed, because the loop reads from that socket. Both
// steps test their state, so a repeated call does no harm.
int TarvelImplment::DisConnect()
{
    Jw_Write_Log(600, "DisConnect", "DisConnect 1 :%d", m_id);
    SetThreadFinish();
    Jw_Write_Log(600, "DisConnect", "DisConnect 2 :%d", m_id);
    DisConnectIn();
    Jw_Write_Log(600, "DisConnect", "DisConnect 3 :%d", m_id);
    return 0;
}

int TarvelImplment::DisConnectIn()
{
    std::lock_guard<std::mutex> lock(m_netmutex);
    if (m_tcpclient != nullptr) {
        m_tcpclient->Disconnect();
        m_tcpclient.reset();
    }
    return 0;
}

// Tells whether a client object is held, not whether the peer still answers.
bool TarvelImplment::Connected()
{
    std::lock_guard<std::mutex> lock(m_netmutex);
    return m_tcpclient != nullptr;
}

int TarvelImplment::ReleasePusher()
{
    Datapusher* pusher = m_datapusher;
    if (pusher == nullptr)
        return 0;
    pusher->SetFinish();
    {
        // Every frame is pushed under this lock: taking it waits for the
        // delivery in progress, and the frames behind it are dropped.
        std::lock_guard<std::mutex> lock(m_pushermutex);
        m_datapusher = nullptr;
    }
    // Deleted outside the lock; by now the member is null, so no frame can reach the object
    // through it.
    delete pusher;
    return 0;
}

int TarvelImplment::SendData(const char* data, int length)
{
    // The send runs under the mutex, so DisConnect cannot destroy the
    // client object under it; libNetwork's send only queues the bytes.
    std::lock_guard<std::mutex> lock(m_netmutex);
    if (m_tcpclient == nullptr) {
        Jw_Write_Log(300, "SendData", "Network not connected!");
        return -1;
    }
    if (m_tcpclient->Send(data, length) <= 0) {
        Jw_Write_Log(300, "SendData", "Network error, send data failed!");
        return -1;
    }
    return 0;
}

// Returns 0 when the loop already runs, so each request can simply call it.
int TarvelImplment::SetThreadStart()
{
    // A request sent from a callback runs on the loop itself, which is up.
    if (m_loopthread.load() == std::this_thread::get_id())
        return 0;
    std::lock_guard<std::mutex> lock(m_threadmutex);
    if (m_threadrun)
        return 0;
    // Set before the task is queued, because the task may start at once and a cleared flag is how
    // SetThreadFinish asks it to stop.
    m_threadrun = true;
    if (m_threadpool == nullptr || !m_threadpool->RunTask(this)) {
        Jw_Write_Log(300, "SetThreadStart", "ThreadPool Run Task Failed!");
        m_threadrun = false;
        return -1;
    }
    return 0;
}

// The mutex stays held during the wait, so no other thread can start a second task meanwhile. A
// request sent from the loop itself does not block on it, as SetThreadStart returns before locking
// there.
int TarvelImplment::SetThreadFinish()
{
    std::lock_guard<std::mutex> lock(m_threadmutex);
    if (!m_threadrun)
        return 0;
    m_threadrun = false;
    WaitTaskFinish(-1);
    return 0;
}

// Skips 0 on wrap, because WaitMatches takes 0 for any number: 4294967295 is followed by 1.
unsigned int TarvelImplment::GetSeqNum()
{
    std::lock_guard<std::mutex> lock(m_seqmutex);
    ++m_seqnum;
    if (m_seqnum == 0)
        ++m_seqnum;
    return m_seqnum;
}

unsigned int TarvelImplment::SeqNum()
{
    std::lock_guard<std::mutex> lock(m_seqmutex);
    return m_seqnum;
}

// The next number handed out is one higher: after 41 is set, GetSeqNum returns 42.
void TarvelImplment::SetSeqNum(unsigned int seq)
{
    std::lock_guard<std::mutex> lock(m_seqmutex);
    m_seqnum = seq;
}

// An entry already stored under the number is left as it is and -1 is returned, which
// RegisterPending relies on.
int TarvelImplment::InsertMsg(unsigned int seq, const __TagMessgeParm& record)
{
    std::lock_guard<std::mutex> lock(m_msgmutex);
    return m_msgmap.emplace(seq, record).second ? 0 : -1;
}

int TarvelImplment::DelMsg(unsigned int seq)
{
    std::lock_guard<std::mutex> lock(m_msgmutex);
    return m_msgmap.erase(seq) != 0 ? 0 : -1;
}

bool TarvelImplment::ExistMsg(unsigned int seq)
{
    std::lock_guard<std::mutex> lock(m_msgmutex);
    return m_msgmap.count(seq) != 0;
}

// Gives a copy for use without the lock and leaves the entry in the table. For an absent number
// the kind is OPERATOR_NONE and the callback null. The send time is that of this call, and the two
// extra parameters stay null.
__TagMessgeParm TarvelImplment::GetMsg(unsigned int seq)
{
    __TagMessgeParm copy;
    copy.sendtime = static_cast<int>(EngineClock::Now());
    std::lock_guard<std::mutex> lock(m_msgmutex);
    auto found = m_msgmap.find(seq);
    if (found == m_msgmap.end())
        return copy;
    copy.kind = found->second.kind;
    copy.reqtype = found->second.reqtype;
    copy.cbfun = found->second.cbfun;
    copy.userdata = found->second.userdata;
    return copy;
}

size_t TarvelImplment::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_msgmutex);
    return m_msgmap.size();
}

// Meant to run before the send, so that even an immediate answer finds its entry. After a wrap,
// numbers still pending are passed over.
unsigned int TarvelImplment::RegisterPending(int kind, int reqtype, void* callback, void* user)
{
    __TagMessgeParm record;
    record.kind = kind;
    record.reqtype = reqtype;
    record.cbfun = callback;
    record.userdata = user;
    record.sendtime = static_cast<int>(EngineClock::Now());
    unsigned int seq = GetSeqNum();
    while (InsertMsg(seq, record) != 0)
        seq = GetSeqNum();
    return seq;
}

// Puts nothing in the table, so the number is not reserved there.
unsigned int TarvelImplment::FreeSeqNum()
{
    unsigned int seq = GetSeqNum();
    while (ExistMsg(seq))
        seq = GetSeqNum();
    return seq;
}

// Takes at most one expired entry per call; others wait for the next calls. The callback runs
// after the table lock is released, so it may register a new request.
int TarvelImplment::CheckDelay()
{
    long now = EngineClock::Now();
    unsigned int seq = 0;
    __TagMessgeParm record;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(m_msgmutex);
        for (auto it = m_msgmap.begin(); it != m_msgmap.end(); ++it) {
            long age = now - it->second.sendtime;
            long limit = it->second.kind == OPERATOR_SEARCHRECORD ? kSearchExpirySeconds : kExpirySeconds;
            // The limit itself is still in time: with a limit of 10, an entry sent at 100 is kept
            // at 110 and taken at 111.
            if (age > limit) {
                seq = it->first;
                record = it->second;
                m_msgmap.erase(it);
                taken = true;
                // The erase has made the iterator invalid, so the loop must not go on.
                break;
            }
        }
    }
    if (taken)
        DelayCallBack(seq, record);
    return 0;
}

namespace {

// True for kinds 14 to 16, 25 to 39, 41 to 44 and 46. Others, such as 40 for PTZ, expire silently,
// and searches are handled before this is asked. The ranges depend on the enum's values, so a new
// kind needs a look here.
bool ReportsFailureOnExpiry(int kind)
{
    return (kind >= OPERATOR_ADDARCHIVE && kind <= OPERATOR_DELETEARCHIVE)
        || (kind >= OPERATOR_ADDSTORAGE && kind <= OPERATOR_GETSERVERINFO)
        || (kind >= OPERATOR_GETCHANNELRIGHTS && kind <= OPERATOR_SETEMAPINFO)
        || kind == OPERATOR_SEARCHHISTORYALARM;
}

} // namespace

// The record has already left the table, so it is reported once. The kind decides which type the
// untyped callback is cast back to, and it must be the type it was registered with.
int TarvelImplment::DelayCallBack(unsigned int seq, const __TagMessgeParm& record)
{
    if (record.kind == OPERATOR_SEARCHRECORD) {
        ThreadLib::MutexGuard guard(m_cbmutex);
        if (record.cbfun != nullptr) {
            Jw_Write_Log(600, "CheckDelay", "Record Search Delay 5 Seconds, CallBack!");
            Jw_Write_Log(600, "CheckDelay", "TarvelImplment::CheckDelay Delay 5 Seconds m_testnum:%u, seqnum:%u",
                         m_testnum, seq);
            reinterpret_cast<QdRecordCallback>(record.cbfun)(nullptr, record.userdata);
        }
        return 0;
    }
    if (!ReportsFailureOnExpiry(record.kind))
        return 0;
    if (record.kind == OPERATOR_GETSERVERINFO)
        Jw_Write_Log(600, "CheckDelay", "TarvelImplment::OPERATOR_GETSERVERINFO callback success m_testnum:%u, seqnum:%u",
                     m_testnum, seq);
    else if (record.kind == OPERATOR_GETVIEWGROUPDATA)
        Jw_Write_Log(600, "CheckDelay",
                     "TarvelImplment::OPERATOR_GETVIEWGROUPDATA callback success m_testnum:%u, seqnum:%u", m_testnum,
                     seq);
    else if (record.kind == OPERATOR_SETVIEWGROUPDATA)
        Jw_Write_Log(600, "CheckDelay",
                     "TarvelImplment::OPERATOR_SETVIEWGROUPDATA callback success m_testnum:%u, seqnum:%u", m_testnum,
                     seq);
    ThreadLib::MutexGuard guard(m_cbmutex);
    if (record.cbfun == nullptr)
        return 0;
    // Result -1 with the original request type lets the caller see which request failed; the data
    // block is zeroed so that it holds no stray values.
    __tagQdDeviceOperResult result{-1, static_cast<__enumQdDeviceReqType>(record.reqtype)};
    __tagQdCallbackData data;
    qd::zeroFill(data);
    reinterpret_cast<QdResultCallback>(record.cbfun)(result, &data, record.userdata);
    return 0;
}

// Callback and user pointer change together under the lock, so RaiseEvent cannot pair a new
// callback with an old user pointer.
int TarvelImplment::SetEventCallback(QdEventCallback callback, void* user)
{
    ThreadLib::MutexGuard guard(m_cbmutex);
    m_eventcbfun = callback;
    m_eventuser = user;
    return 0;
}

int TarvelImplment::StartEvent()
{
    ThreadLib::MutexGuard guard(m_cbmutex);
    m_notifyenable = true;
    return 0;
}

// Waits for a callback that is running on another thread, as RaiseEvent holds the same mutex
// during the call.
int TarvelImplment::StopEvent()
{
    ThreadLib::MutexGuard guard(m_cbmutex);
    m_notifyenable = false;
    m_eventcbfun = nullptr;
    m_eventuser = nullptr;
    return 0;
}

int TarvelImplment::SetAutoConnect(int on)
{
    m_autoconnect = on;
    Jw_Write_Log(600, "SetAutoConnect", "m_autoconnect:%d", on);
    return 0;
}

// The event lives on this stack frame, so the callback must copy what it wants to keep.
void TarvelImplment::RaiseEvent(int type, void* data, int third)
{
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = type;
    event.data = data;
    ThreadLib::MutexGuard guard(m_cbmutex);
    if (m_eventcbfun != nullptr)
        m_eventcbfun(&event, 1, third, m_eventuser);
}

// Arm before sending, or a quick answer would find nobody waiting and be dropped. A sequence
// number of 0 accepts an answer with any number.
void TarvelImplment::ArmWait(int kind, unsigned int seq)
{
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    // A post left by an answer that came after an earlier wait gave up must
    // not end this one.
    m_wait->sem.Reset();
    m_wait->waiting = true;
    m_wait->kind = kind;
    m_wait->seq = seq;
    m_wait->result = -1;
    m_result = -1;
}

void TarvelImplment::DisarmWait()
{
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    m_wait->waiting = false;
    m_wait->kind = OPERATOR_NONE;
}

// The outcome of the timed wait is not needed, as the stored result already tells. An answer that
// slips in between the timeout and the lock still counts; the post it leaves is cleared by the
// next ArmWait.
int TarvelImplment::WaitResult(int ms)
{
    m_wait->sem.TimeWait(ms);
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    m_wait->waiting = false;
    m_wait->kind = OPERATOR_NONE;
    return m_wait->result;
}

// The caller must hold the slot's mutex. A wait armed for 7 accepts answers numbered 7 or 0 and
// refuses 8.
bool TarvelImplment::WaitMatches(int kind, unsigned int seq)
{
    return m_wait->waiting && m_wait->kind == kind && (seq == 0 || m_wait->seq == 0 || m_wait->seq == seq);
}

// The first matching answer closes the wait, so a second one gets false and cannot change the
// result.
bool TarvelImplment::ReleaseWait(int kind, unsigned int seq, int result)
{
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    if (!WaitMatches(kind, seq))
        return false;
    m_wait->result = result;
    m_wait->waiting = false;
    m_wait->sem.Post();
    return true;
}

// Stores a result without waking the waiter; it is what WaitResult returns if no ReleaseWait
// follows in time.
void TarvelImplment::SetWaitResult(int kind, unsigned int seq, int result)
{
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    if (WaitMatches(kind, seq))
        m_wait->result = result;
}

int TarvelImplment::WaitingResult()
{
    std::lock_guard<std::mutex> lock(m_wait->mutex);
    return m_wait->result;
}

bool TarvelImplment::HasPusher()
{
    return m_datapusher != nullptr;
}

// Looks up the engine's own server key and, unlike TokenFor, does not ask whether this engine is
// logged in.
std::string TarvelImplment::Token()
{
    return m_keymng == nullptr ? std::string() : m_keymng->GetToken(m_tokenext);
}

bool TarvelImplment::TokenFor(const std::string& serverKey, std::string* token)
{
    // An engine whose login was refused, or never made, does not borrow the
    // session another engine opened.
    if (m_keymng == nullptr || !m_islogin)
        return false;
    *token = m_keymng->GetToken(serverKey);
    // An empty token means an absent key, so the caller may use the string only after true.
    if (token->empty()) {
        std::printf("not found tokenext:[%s]\n", serverKey.c_str());
        return false;
    }
    return true;
}

// The length is what the encoder returned: below 1 it is an error code and is logged as such,
// otherwise it is the number of bytes to send.
int TarvelImplment::SendEncoded(const std::vector<char>& buffer, int length, const char* encoderName)
{
    if (length < 1) {
        Jw_Write_Log(600, encoderName, "%s errno:%d", encoderName, length);
        return -1;
    }
    if (SendData(buffer.data(), length) < 0) {
        Jw_Write_Log(600, encoderName, "Network SendData error");
        return -1;
    }
    return 0;
}

// The number must already be registered. After a failed send the entry is removed, so that the
// caller learns of it from -1 alone and not again through CheckDelay.
int TarvelImplment::SendRequest(unsigned int seq, const std::vector<char>& buffer, int length,
                                const char* encoderName)
{
    if (SendEncoded(buffer, length, encoderName) < 0) {
        DelMsg(seq);
        return -1;
    }
    SetThreadStart();
    return 0;
}

} // namespace netaccess_tarvel
