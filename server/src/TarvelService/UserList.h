// The logged-in sessions, one per token: the login's device record, the
// connection it came from, the server SDK's login id, and the connections
// bound to it. A connection is bound by its login and by presenting the
// session's token; the session ends at its Logout or when the last bound
// connection closes.
#pragma once

#include <qd/QdRecords.h>

#include <ThreadLib/ReadWriteMutex.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace netservice_tarvel {

struct USER_PARAM_PAIR {
    int connid = 0;
    int loginid = -1;
    std::unique_ptr<__tagQdDeviceParam> pDeviceParam; // the session's own copy
    std::set<int> boundConnections;
    std::string peerAddress; // of the login's connection; "" binds from any
    bool systemAccount = false; // the login is a system account's (QD_USER_SYSTEM)
};

// Who a session belongs to, for the checks of what its requests may do.
struct SessionUser {
    int loginid = -1;
    std::string name;
    bool systemAccount = false;
};

class UserList {
public:
    // Frees every session without telling the server SDK.
    virtual ~UserList();

    // 0 inserted; -1 when the token has a session already (left unchanged)
    // or no record is given. peerAddress is where the login came from;
    // systemAccount whether the login is a system account's.
    int AddUser(const std::string& token, int connid, const __tagQdDeviceParam* device, int loginid,
                const std::string& peerAddress = std::string(), bool systemAccount = false);
    // Ends the token's session: QdSvrLogout, QdSvrUnRegisterLogin. 0.
    int DelUserToken(const std::string& token);
    // Unbinds the connection from every session; each session left without
    // a connection ends as with DelUserToken, in token order, and its token
    // is added to endedTokens. 0.
    int DelUserConnid(int connid, std::vector<std::string>* endedTokens = nullptr);
    // Binds the connection to the token's session when it comes from the
    // login's address: 0, -1 without a session or from another address.
    int BindConnection(const std::string& token, int connid, const std::string& peerAddress = std::string());
    // Whether the connection is bound to the token's session.
    bool IsBound(const std::string& token, int connid);
    // A session whose user name and password (64-byte fields) match.
    bool ExistUser(const __tagQdDeviceParam* device);
    // A copy of the session's record (all zero without one); *result 0 found,
    // -1 not.
    __tagQdDeviceParam GetDeviceParam(const std::string& token, int* result);
    int UserCounter();
    // Whether the connection is bound to at least one session.
    bool ExistUserConnid(int connid);
    // The token's session when the connection is bound to it: true found.
    bool SessionOf(const std::string& token, int connid, SessionUser* user);
    // The sessions the connection is bound to, in token order.
    std::vector<SessionUser> SessionsOf(int connid);

private:
    static void EndSession(const USER_PARAM_PAIR& session);
    // The token's entry, found without an early exit on the token's bytes.
    std::map<std::string, USER_PARAM_PAIR>::iterator Find(const std::string& token);

    std::map<std::string, USER_PARAM_PAIR> m_userlist;
    ThreadLib::ReadWriteMutex m_userlock;
};

} // namespace netservice_tarvel
