/*
 * Runs the TCP server's event loop on a thread of its own and hands its events to a queue.
 * Repetition is one step of that thread: it waits briefly, takes one event, and the matching
 * handler turns it into a __NET_DATA entry. The sending methods can be called from other threads,
 * so the set of open connections they consult is guarded by m_openLock. m_dropping has no lock
 * because only the handlers use it.
 */
#include "NetWorkAccess.h"

#include "ServiceClock.h"

#include <Logsmith/Logsmith.h>

#include <chrono>
#include <thread>

namespace netservice_tarvel {

namespace {

// An idle step ends after this time, so the running line is still written when no events come.
constexpr int kWaitMs = 100;
constexpr int kRunningLineSeconds = 9;

} // namespace

// The server may be null here; the public calls test for that, and ServerStart then fails with -1.
NetWorkAccess::NetWorkAccess(DataQueue* queue)
    : m_queue(queue), m_server(libnetwork::TcpServer_Create()), m_lastRunningLine(ServiceClock::NowSeconds())
{
    SetSlowReaderLimits(kSlowReaderBytes, kSlowReaderMs);
}

void NetWorkAccess::SetSlowReaderLimits(int maxBytes, int maxBehindMs)
{
    if (m_server)
        m_server->SetSlowReaderLimits(maxBytes, maxBehindMs);
}

NetWorkAccess::~NetWorkAccess()
{
    // The thread has to be gone before the server is released, since Repetition uses m_server
    // without a lock.
    ServerStop();
    DestroyThread();
    m_server.reset();
}

int NetWorkAccess::ServerStart(const std::string& address, int port)
{
    // A start while running counts as success and keeps the address and port in use, even when
    // others are asked for.
    if (m_started) {
        Jw_Write_Log(300, "NetWorkAccess::ServerStart", "Server has start!ip:%s,port:%d", m_address.c_str(), m_port);
        return 0;
    }
    m_address = address;
    m_port = port;
    if (!m_server || m_server->Listen(address, port) < 0) {
        Jw_Write_Log(300, "NetWorkAccess::ServerStart", "Server start service failed!ip:%s,port:%d", m_address.c_str(),
                     m_port);
        return -1;
    }
    // Set before the thread that reads it starts.
    m_lastRunningLine = ServiceClock::NowSeconds();
    SetExit(false);
    if (!CreateThread(true, 0xA00000)) {
        // Without the thread nobody would take events, so the listening is undone before the
        // failure is reported.
        m_server->Stop();
        Jw_Write_Log(300, "NetWorkAccess::ServerStart", "Server start service failed!ip:%s,port:%d", m_address.c_str(),
                     m_port);
        return -1;
    }
    m_started = true;
    return 0;
}

int NetWorkAccess::ServerStop()
{
    Jw_Write_Log(600, "NetWorkAccess::ServerStop", "NetWorkAccess::ServerStop() !!!");
    if (m_started) {
        // The thread ends before the server stops, so that no step is still waiting on it.
        DestroyThread();
        m_started = false;
    }
    if (m_server && m_server->IsListening())
        m_server->Stop();
    return 0;
}

// The answer holds only for the moment of the look: the connection may close as soon as the lock
// is released, so a send after it can still meet a closed one.
bool NetWorkAccess::ExistConnid(int connid)
{
    ThreadLib::ReadGuard guard(m_openLock);
    return m_open.count(connid) != 0;
}

// 0 is also the result for a connection that is not open. A -2 is logged here and passed on like
// any other result.
int NetWorkAccess::SendData(int connid, const char* data, int length)
{
    if (!ExistConnid(connid) || !m_server)
        return 0;
    int result = m_server->Send(connid, data, length);
    if (result == -2)
        Jw_Write_Log(300, "NetWorkAccess::SendData", "slow reader, dropped connid:%d", connid);
    return result;
}

libnetwork::ConnectionHandle NetWorkAccess::Resolve(int connid)
{
    if (!ExistConnid(connid) || !m_server)
        return nullptr;
    return m_server->Resolve(connid);
}

// Works on a handle from Resolve and so skips the lookup in m_open and its lock for each send;
// connid serves only the log line.
int NetWorkAccess::SendShared(const libnetwork::ConnectionHandle& connection, int connid,
                              const libnetwork::SharedBytes& bytes)
{
    if (!m_server)
        return 0;
    int result = m_server->SendShared(connection, bytes);
    if (result == -2)
        Jw_Write_Log(300, "NetWorkAccess::SendShared", "slow reader, dropped connid:%d", connid);
    return result;
}

int NetWorkAccess::SendPaced(int connid, const char* data, int length)
{
    if (!ExistConnid(connid) || !m_server)
        return 0;
    int result = m_server->SendPaced(connid, data, length);
    if (result == -2)
        Jw_Write_Log(300, "NetWorkAccess::SendPaced", "stalled reader, dropped connid:%d", connid);
    return result;
}

// m_open is left alone here: an id leaves it only in HandleClose.
int NetWorkAccess::CloseConnection(int connid)
{
    if (!m_server)
        return 0;
    return m_server->Close(connid);
}

std::string NetWorkAccess::PeerAddress(int connid)
{
    return m_server ? m_server->PeerAddress(connid) : std::string();
}

void NetWorkAccess::Repetition()
{
    if (!m_server) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
        return;
    }
    if (m_server->Wait(kWaitMs) > 0) {
        // The event may be null even after a successful wait; the step then goes on to the running
        // line.
        if (auto event = m_server->TakeEvent()) {
            switch (event->Type()) {
            case libnetwork::NET_EVENT_DATA:
                HandleData(*event);
                break;
            case libnetwork::NET_EVENT_ACCEPT:
                HandleAccept(event->ConnectionId());
                break;
            case libnetwork::NET_EVENT_CLOSE:
                HandleClose(event->ConnectionId());
                break;
            default:
                Jw_Write_Log(600, "NetWorkAccess::Repetition", "Recv other event, event:%d", event->Type());
                break;
            }
        }
    }
    int64_t now = ServiceClock::NowSeconds();
    // The comparison is strict and in whole seconds, so with 9 the line comes 10 seconds after the
    // last one at the earliest: at 109 the test for a line written at 100 is still false.
    if (m_lastRunningLine < now - kRunningLineSeconds) {
        Jw_Write_Log(600, "NetWorkAccess::Repetition", "NetWorkAccess running ........");
        m_lastRunningLine = now;
    }
}

void NetWorkAccess::HandleData(libnetwork::NetEvent& event)
{
    int connid = event.ConnectionId();
    // Once a connection has lost bytes, its later data is discarded too, until its close event
    // clears the mark.
    if (m_dropping.count(connid) != 0)
        return;
    __NET_DATA data;
    data.connid = connid;
    data.event = NET_DATA_RECEIVED;
    data.length = event.DataLength();
    // The buffer moves from the event into the entry, so the received bytes are not copied here.
    data.data = event.TakeData();
    if (m_queue->PushBack(data) == 0)
        return;
    // Bytes of a stream cannot be skipped: a connection that lost some is
    // closed rather than read on out of step.
    Jw_Write_Log(300, "NetWorkAccess::HandleData", "data dropped, closing connid:%d", connid);
    // Marked before the close is asked for, because data events of this connection may still be on
    // their way.
    m_dropping.insert(connid);
    m_server->Close(connid);
}

void NetWorkAccess::HandleAccept(int connid)
{
    Jw_Write_Log(600, "NetWorkAccess::Repetition", "NetWorkAccess::accept connid:%d", connid);
    // Open before its accept is queued, closed before its close is: whoever
    // handles the event sees the connection as the event says.
    {
        ThreadLib::WriteGuard guard(m_openLock);
        m_open[connid] = connid;
    }
    __NET_DATA data;
    data.connid = connid;
    data.event = NET_DATA_ACCEPT;
    m_queue->PushBack(data);
}

void NetWorkAccess::HandleClose(int connid)
{
    Jw_Write_Log(600, "NetWorkAccess::Repetition", "NetWorkAccess::close connid:%d", connid);
    {
        ThreadLib::WriteGuard guard(m_openLock);
        m_open.erase(connid);
    }
    __NET_DATA data;
    data.connid = connid;
    data.event = NET_DATA_CLOSE;
    m_queue->PushBack(data);
    // The mark goes with the connection; left behind, it would silence a later connection given
    // the same id.
    m_dropping.erase(connid);
    Jw_Write_Log(600, "NetWorkAccess::Repetition", "Close connid18:%d", connid);
    m_server->Close(connid);
}

} // namespace netservice_tarvel
