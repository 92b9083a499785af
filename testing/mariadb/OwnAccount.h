// The client's configuration database used as a stored user's own account,
// as the client uses it once that user logged in: the account made as the
// server host makes it at his login, then the connection switched to it.
// A user without an account (a type that has none) leaves the connection on
// the scratch database's pre-login account, as the client would stay.
#pragma once

#include "MariaDbFixture.h"

#include <qd/QdBase.h>
#include <qd/QdRecords.h>
#include <sharedata/CSystemInfo.h>

#include <cstdint>
#include <cstring>

#include <string>

namespace testing_support {

// The client's connection (CSystemInfo, connected already) as the user's
// account; false when neither it nor the pre-login account opened.
inline bool useOwnAccount(ScratchDatabase& database, const std::string& userName, const std::string& password)
{
    CSystemInfo* system = CSystemInfo::GetInstence();
    if (system == nullptr)
        return false;
    MariaDbSettings account = database.userAccount(userName, password);
    if (account.valid) {
        const std::string guid = account.user.substr(database.name().size() + 1);
        return system->UseUserAccount(guid.c_str(), password.c_str()) == 0;
    }
    system->UseInstallationAccount();
    return true;
}

// The user of a test's client record stored as the server keeps users, with
// the user-level rights of the record, so that he can have his own account;
// false when the database refused it. His stored hash is of no password:
// these tests do not log in to a server, and his account is opened with
// the password useOwnAccount is given.
inline bool storeUser(ScratchDatabase& database, const __tagQdUserInfo& user)
{
    const uint8_t* flags = &user.rights.SharedViews;
    int rights = 0;
    for (int i = 0; i < 6; ++i)
        rights |= flags[i] != 0 ? 1 << i : 0;
    const std::string statement = "CALL user_add('" + qd::readText(user.guid) + "', '" + qd::readText(user.userName) +
                                  "', '$argon2id$v=19$m=65536,t=2,p=1$bm8gcGFzc3dvcmQ$bm8gaGFzaA', " +
                                  std::to_string(user.userType) + ", '', '', '', '', " + std::to_string(rights) + ")";
    return database.admin().Execute(database.name(), statement) >= 0;
}

// A user of that type with every user-level right stored (unless he is
// already), and the client's connection switched to his own account; the
// tests of pages and models that write act as him.
inline bool logInAsStoredUser(ScratchDatabase& database, const std::string& guid, const std::string& name, int type,
                              const std::string& password)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    qd::writeText(user.guid, guid);
    qd::writeText(user.userName, name);
    user.userType = type;
    std::memset(&user.rights.SharedViews, 1, 6);
    const bool stored = !database.scalar("SELECT Guid AS v FROM userinfo WHERE Guid = '" + guid + "'", "v").empty();
    return (stored || storeUser(database, user)) && useOwnAccount(database, name, password);
}

// CSystemInfo connected as the scratch database's pre-login account, as the
// client program connects with database.ini before a login.
inline bool connectAsClient(ScratchDatabase& database)
{
    const MariaDbSettings s = database.prelogin();
    return CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                                          s.password.c_str(), database.name().c_str()) == 0;
}

} // namespace testing_support
