/*
 * Keeps the sessions in a map from token to session and ties their life to the connections bound
 * to them. AddUser stores a session with its login connection bound, BindConnection adds further
 * ones, and DelUserToken or DelUserConnid ends it, logging out of the server SDK before the entry
 * is erased. Methods that change the map hold the write lock throughout, the lookups the read
 * lock. Find and UserOf take no lock themselves and rely on their caller's.
 */
#include "UserList.h"

#include "TokenMng.h"

#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <cstring>

namespace netservice_tarvel {

UserList::~UserList()
{
    ThreadLib::WriteGuard guard(m_userlock);
    m_userlist.clear();
}

int UserList::AddUser(const std::string& token, int connid, const __tagQdDeviceParam* device, int loginid,
                      const std::string& peerAddress, bool systemAccount)
{
    if (device == nullptr)
        return -1;
    USER_PARAM_PAIR session;
    session.connid = connid;
    session.peerAddress = peerAddress;
    session.systemAccount = systemAccount;
    session.loginid = loginid;
    session.pDeviceParam = std::make_unique<__tagQdDeviceParam>(*device);
    session.boundConnections.insert(connid);
    ThreadLib::WriteGuard guard(m_userlock);
    // emplace leaves an existing entry as it is; the new session with its copied record is then
    // dropped and the caller gets -1.
    return m_userlist.emplace(token, std::move(session)).second ? 0 : -1;
}

void UserList::EndSession(const USER_PARAM_PAIR& session)
{
    // Both calls use the login id kept in the session, so they have to come before the entry is
    // erased.
    QdSvrLogout(session.loginid);
    QdSvrUnRegisterLogin(session.loginid);
}

int UserList::DelUserToken(const std::string& token)
{
    ThreadLib::WriteGuard guard(m_userlock);
    auto found = Find(token);
    if (found == m_userlist.end())
        return 0;
    EndSession(found->second);
    m_userlist.erase(found);
    return 0;
}

int UserList::DelUserConnid(int connid, std::vector<std::string>* endedTokens)
{
    ThreadLib::WriteGuard guard(m_userlock);
    for (auto entry = m_userlist.begin(); entry != m_userlist.end();) {
        // The loop iterator moves on before the entry may be erased; erasing from a map
        // invalidates just the iterator to the erased entry.
        auto current = entry++;
        USER_PARAM_PAIR& session = current->second;
        // With connection 5 closing, a session bound to {5, 7} keeps {7} and goes on, one bound to
        // {5} ends, and one without 5 is left alone because erase returns 0.
        if (session.boundConnections.erase(connid) == 0 || !session.boundConnections.empty())
            continue;
        EndSession(session);
        if (endedTokens != nullptr)
            endedTokens->push_back(current->first);
        m_userlist.erase(current);
    }
    return 0;
}

int UserList::BindConnection(const std::string& token, int connid, const std::string& peerAddress)
{
    ThreadLib::WriteGuard guard(m_userlock);
    auto found = Find(token);
    if (found == m_userlist.end())
        return -1;
    // A session whose login gave no address accepts a connection from anywhere; otherwise the two
    // address texts must be equal.
    if (!found->second.peerAddress.empty() && found->second.peerAddress != peerAddress)
        return -1;
    found->second.boundConnections.insert(connid);
    return 0;
}

bool UserList::IsBound(const std::string& token, int connid)
{
    ThreadLib::ReadGuard guard(m_userlock);
    auto found = Find(token);
    return found != m_userlist.end() && found->second.boundConnections.count(connid) != 0;
}

std::map<std::string, USER_PARAM_PAIR>::iterator UserList::Find(const std::string& token)
{
    // The walk goes on after a match. Keys are unique, so at most one entry matches. The iterator
    // returned is good only while the caller still holds m_userlock.
    auto match = m_userlist.end();
    for (auto entry = m_userlist.begin(); entry != m_userlist.end(); ++entry) {
        if (TokenMng::SameToken(entry->first, token))
            match = entry;
    }
    return match;
}

bool UserList::ExistUser(const __tagQdDeviceParam* device)
{
    if (device == nullptr)
        return false;
    ThreadLib::ReadGuard guard(m_userlock);
    for (const auto& entry : m_userlist) {
        const __tagQdDeviceParam& stored = *entry.second.pDeviceParam;
        // The whole fields are compared, including the bytes behind the terminating zero, so a
        // record matches only if its unused bytes are the same too.
        if (std::memcmp(stored.userName, device->userName, sizeof(stored.userName)) == 0
            && std::memcmp(stored.password, device->password, sizeof(stored.password)) == 0)
            return true;
    }
    return false;
}

__tagQdDeviceParam UserList::GetDeviceParam(const std::string& token, int* result)
{
    __tagQdDeviceParam device;
    // Zeroed first, so a token without a session yields a blank record instead of stack contents.
    qd::zeroFill(device);
    ThreadLib::ReadGuard guard(m_userlock);
    auto found = Find(token);
    if (found != m_userlist.end())
        device = *found->second.pDeviceParam;
    if (result != nullptr)
        *result = found != m_userlist.end() ? 0 : -1;
    return device;
}

int UserList::UserCounter()
{
    ThreadLib::ReadGuard guard(m_userlock);
    return static_cast<int>(m_userlist.size());
}

bool UserList::ExistUserConnid(int connid)
{
    ThreadLib::ReadGuard guard(m_userlock);
    for (const auto& entry : m_userlist) {
        if (entry.second.boundConnections.count(connid) != 0)
            return true;
    }
    return false;
}

namespace {

SessionUser UserOf(const USER_PARAM_PAIR& session)
{
    SessionUser user;
    user.loginid = session.loginid;
    user.name = qd::readText(session.pDeviceParam->userName);
    user.systemAccount = session.systemAccount;
    return user;
}

} // namespace

bool UserList::SessionOf(const std::string& token, int connid, SessionUser* user)
{
    ThreadLib::ReadGuard guard(m_userlock);
    auto found = Find(token);
    if (found == m_userlist.end() || found->second.boundConnections.count(connid) == 0)
        return false;
    *user = UserOf(found->second);
    return true;
}

std::vector<SessionUser> UserList::SessionsOf(int connid)
{
    std::vector<SessionUser> users;
    ThreadLib::ReadGuard guard(m_userlock);
    for (const auto& entry : m_userlist) {
        if (entry.second.boundConnections.count(connid) != 0)
            users.push_back(UserOf(entry.second));
    }
    return users;
}

} // namespace netservice_tarvel
