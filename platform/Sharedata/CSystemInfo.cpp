/*
 * Manages the process's hold on the configuration database and the account it is used under, and
 * passes reads, writes and checked statements on to it. ConnectDatabase comes first: it stores the
 * installation's login, which UseInstallationAccount and GetDatabaseLogin need. UseUserAccount
 * moves the connection to a user's own account, and UseInstallationAccount moves it back. One
 * mutex covers both the hold flag and the stored login. Statements that arrive as text must pass
 * StatementCheck before they are run.
 */
#include <sharedata/CSystemInfo.h>

#include "ConfigStore.h"
#include "LayoutStore.h"
#include "RecordLists.h"
#include "StatementCheck.h"

#include <AccountDao.h>
#include <Logsmith/Logsmith.h>
#include <Stowbase.h>

#include <uuid/uuid.h>

#include <cctype>
#include <mutex>
#include <set>

using namespace sharedata;

namespace {

std::mutex g_instanceMutex;
CSystemInfo* g_instance = nullptr;

// The database object is the process's and may be shared with the server
// SDK: this holds it once, and a disconnect gives back only that hold.
std::mutex g_holdMutex;
// Set by the first ConnectDatabase, whatever its result, and cleared by DisConnectDatabase.
bool g_holdsDatabase = false;
// What ConnectDatabase was given: the installation's account, and where a
// user's own account is.
stowbase::DB_CONNECTION_PROPERTY g_installation;

// The word just before position at, lower-cased.
std::string wordBefore(const std::string& text, size_t at)
{
    // In "for key 'PRIMARY'" the quote is at 8, so the search starts at 7, skips the blank and
    // ends at 6; the loop below then goes back to 4 and the word is "key". Position 0 has nothing
    // before it and gives an empty word.
    size_t end = text.find_last_not_of(' ', at == 0 ? std::string::npos : at - 1);
    if (at == 0 || end == std::string::npos)
        return std::string();
    size_t begin = end;
    // The last character is taken without a letter test, so "key:" keeps its colon and matches
    // none of the known words.
    while (begin > 0 && std::isalpha(static_cast<unsigned char>(text[begin - 1])))
        --begin;
    std::string word = text.substr(begin, end + 1 - begin);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// The server's message with every quoted text left out but the names of
// columns, keys and tables: a quoted value may be a password or its hash.
std::string reasonWithoutValues(unsigned int code, const std::string& message)
{
    static const std::set<std::string> kNamers = {"column", "key", "table", "database", "field", "constraint"};
    std::string out;
    // For example, "Duplicate entry 'abc' for key 'PRIMARY'" becomes "Duplicate entry '...' for
    // key 'PRIMARY'": "entry" is not among the words above, "key" is. A code other than 0 is put
    // in front as "error N: ".
    size_t at = 0;
    while (at < message.size()) {
        size_t open = message.find('\'', at);
        size_t close = open == std::string::npos ? std::string::npos : message.find('\'', open + 1);
        if (close == std::string::npos) {
            out += message.substr(at);
            break;
        }
        out += message.substr(at, open - at);
        if (kNamers.count(wordBefore(message, open)) > 0)
            out += message.substr(open, close + 1 - open);
        else
            out += "'...'";
        at = close + 1;
    }
    return code != 0 ? "error " + std::to_string(code) + ": " + out : out;
}

} // namespace

CSystemInfo* CSystemInfo::CreateInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr)
        g_instance = new CSystemInfo();
    return g_instance;
}

CSystemInfo* CSystemInfo::GetInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

void CSystemInfo::ReleaseInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Deleted while the instance lock is held. The destructor disconnects, which takes the other
    // mutex; it must not reach anything that takes this one, or it would deadlock.
    delete g_instance;
    g_instance = nullptr;
}

CSystemInfo::~CSystemInfo()
{
    DisConnectDatabase();
}

int CSystemInfo::GetGuid(char* buffer, int size)
{
    // The text form of a UUID has 36 characters, and the closing zero makes 37.
    if (buffer == nullptr || size < 37)
        return -1;
    uuid_t id;
    uuid_generate_random(id);
    uuid_unparse_lower(id, buffer);
    return 0;
}

int CSystemInfo::ConnectDatabase(const char* host, int port, const char* user, const char* password,
                                 const char* database)
{
    if (host == nullptr || user == nullptr || password == nullptr || database == nullptr)
        return -1;
    stowbase::DB_CONNECTION_PROPERTY property(host, port, user, password, database, 5, 30, true, true);
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        // Only the first connect acquires the shared object; later ones initialise it again under
        // the hold already taken. That way the single ReleaseShared in DisConnectDatabase matches
        // a single AcquireShared.
        result = g_holdsDatabase ? stowbase::Stowbase::Initialize(property)
                                 : stowbase::Stowbase::AcquireShared(property);
        g_holdsDatabase = true;
    }
    if (result != 1) {
        // The password is not logged.
        Jw_Write_Log(300, __FUNCTION__, "configuration database %s on %s:%d not reached", database, host, port);
        return -1;
    }
    // The login is stored only after success, so a failed attempt leaves the previous one in
    // place.
    std::lock_guard<std::mutex> lock(g_holdMutex);
    g_installation = property;
    return 0;
}

int CSystemInfo::DisConnectDatabase()
{
    std::lock_guard<std::mutex> lock(g_holdMutex);
    // A second disconnect, or the destructor after an explicit one, finds no hold and gives
    // nothing back twice.
    if (!g_holdsDatabase)
        return 0;
    g_holdsDatabase = false;
    return stowbase::Stowbase::ReleaseShared() < 0 ? -1 : 0;
}

int CSystemInfo::UseUserAccount(const char* userGuid, const char* password)
{
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    // Without a database object there is no account to change, which counts as success; the
    // arguments are not looked at then.
    if (db == nullptr)
        return 0;
    if (userGuid == nullptr || userGuid[0] == '\0' || password == nullptr)
        return -1;
    const std::string account = stowbase::AccountDao::AccountOf(db->getDBName(), userGuid);
    // Already on this account, so the connection is left alone.
    if (db->AccountName() == account)
        return 0;
    if (db->SwitchAccount(account, password) < 0) {
        // Neither the account's name nor its password is logged.
        Jw_Write_Log(300, __FUNCTION__, "the user's own database account did not open");
        return -1;
    }
    return 0;
}

int CSystemInfo::UseInstallationAccount()
{
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    // Copied out under the lock, so that the mutex is not held while the account is switched.
    stowbase::DB_CONNECTION_PROPERTY installation;
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        installation = g_installation;
    }
    // An empty user means no connect has succeeded yet. That case, and being on the installation's
    // account already, count as done.
    if (db == nullptr || installation.user.empty() || db->AccountName() == installation.user)
        return 0;
    return db->SwitchAccount(installation.user, installation.password) < 0 ? -1 : 0;
}

// Host and port come from the stored installation login, but user and password are those of the
// account in use now, which may be a user's own. When it returns false the outputs are untouched;
// when it returns true all five are written, so none may be null.
bool CSystemInfo::GetDatabaseLogin(std::string* host, int* port, std::string* user, std::string* password,
                                   std::string* database)
{
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    stowbase::DB_CONNECTION_PROPERTY installation;
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        installation = g_installation;
    }
    if (db == nullptr || installation.user.empty())
        return false;
    std::string current;
    std::string secret;
    db->AccountLogin(&current, &secret);
    *host = installation.host;
    *port = installation.port;
    *user = current;
    *password = secret;
    *database = db->getDBName();
    return true;
}

// Returns the number of servers read, so 0 is a valid answer and only a negative value is a
// failure.
int CSystemInfo::LoadSystemInfo()
{
    if (!ConfigStore::usable())
        return -1;
    std::vector<__tagQdServerInfo> servers;
    ConfigStore::servers(servers);
    return static_cast<int>(servers.size());
}

__tagQdUserInfoList* CSystemInfo::GetUserInfo(int request, const __tagQdUserInfo* key, int, bool)
{
    std::vector<__tagQdUserInfo> users;
    // A failed read and an empty result both end as null.
    if (!ConfigStore::users(request, key, users) || users.empty())
        return nullptr;
    return makeList<__tagQdUserInfoList>(users);
}

int CSystemInfo::GetUserCount()
{
    return ConfigStore::userCount();
}

void CSystemInfo::ReleaseUserInfo(__tagQdUserInfoList* list)
{
    freeList(list);
}

__tagQdChannelParamList* CSystemInfo::GetChannelParam(int request, const __tagQdChannelParam* key, int, bool)
{
    std::vector<__tagQdChannelParam> channels;
    if (request != dev_req_get_all_device_info || !ConfigStore::channels(key, channels) || channels.empty())
        return nullptr;
    return makeList<__tagQdChannelParamList>(channels);
}

void CSystemInfo::ReleaseChannelParamList(__tagQdChannelParamList* list)
{
    freeList(list);
}

int CSystemInfo::SetViewGroupData(__tagQdViewGroup* viewGroup)
{
    if (viewGroup == nullptr)
        return -1;
    return LayoutStore::writeViewGroup(LayoutStore::flatten(*viewGroup));
}

int CSystemInfo::DeleteViewGroupData(__tagQdViewGroup* viewGroup)
{
    if (viewGroup == nullptr)
        return -1;
    return LayoutStore::deleteViewGroupByKey(viewGroup->info);
}

int CSystemInfo::SetChannelRightsParam(int request, __tagQdUserChannelRights* rights, int count)
{
    // Writes the store alone. CClient's method of the same name also updates the client's memory
    // copy.
    return ConfigStore::writeChannelRights(request, rights, count);
}

int CSystemInfo::SetUserInfo(int request, __tagQdUserInfo* users, int count)
{
    return ConfigStore::writeUsers(request, users, count);
}

// Stores the alarms among the events and passes over the rest. One stored alarm is enough for 0:
// with three events of which one is written the result is 0, and -1 means that none was.
int CSystemInfo::SetEventParam(int request, __tagQdEventInfo* events, int count)
{
    if (events == nullptr || count < 1)
        return -1;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (events[i].type != 300 || events[i].data == nullptr)
            continue;
        // The cast relies on the type tested above: an event of type 300 must point to an alarm
        // record.
        if (ConfigStore::writeAlarm(request, *static_cast<const __tagQdAlarmData*>(events[i].data)) == 0)
            ++written;
    }
    return written > 0 ? 0 : -1;
}

int CSystemInfo::CommonCmd(int request, __tagQdCommonCmdParam* command)
{
    if (command == nullptr || command->command == nullptr)
        return -1;
    std::string text = command->command;
    std::string table;
    StatementCheck::Kind kind = StatementCheck::classify(text, &table);
    // A delete request lets through deletes alone, the general request any kind that was not
    // refused, and every other request nothing.
    bool allowed = request == dev_req_common_cmd_delete ? kind == StatementCheck::Kind::Delete
                   : request == dev_req_common_cmd       ? kind != StatementCheck::Kind::Refused
                                                         : false;
    if (!allowed) {
        // The statement is not logged: an imported row may carry a password.
        Jw_Write_Log(300, __FUNCTION__, "common command %d refused", request);
        return -1;
    }
    return ConfigStore::runStatement(text);
}

int CSystemInfo::CommonCmdList(std::deque<std::string>& statements, int* failed, std::string* reason)
{
    *failed = -1;
    reason->clear();
    // All statements are checked before the first one runs, so a refused one leaves the database
    // untouched. The index given back counts from 0, the log from 1.
    for (size_t i = 0; i < statements.size(); ++i) {
        if (StatementCheck::classify(statements[i]) == StatementCheck::Kind::Refused) {
            Jw_Write_Log(300, __FUNCTION__, "statement %zu of %zu refused", i + 1, statements.size());
            *failed = static_cast<int>(i);
            *reason = "not a delete or an insert of plain rows into a table of the configuration";
            return -1;
        }
    }
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    // The failed index stays -1 here, since no single statement is to blame.
    if (db == nullptr) {
        *reason = "no connection to the database";
        return -1;
    }
    stowaccess::StatementFailure failure;
    // An empty list succeeds whatever Update returns. Accounts that cannot be matched are only
    // logged, because the statements themselves have gone through by then.
    if (db->Update(statements, &failure) >= 0 || statements.empty()) {
        // The users' own accounts follow the users the import brought.
        if (!statements.empty() && db->SyncAccounts() < 0)
            Jw_Write_Log(300, __FUNCTION__, "the users' database accounts could not be matched with the users");
        return 0;
    }
    // Only the number: the message may quote a row.
    Jw_Write_Log(300, __FUNCTION__, "statement %d of %zu failed (error %u); nothing kept", failure.index + 1,
                 statements.size(), failure.code);
    *failed = failure.index;
    *reason = reasonWithoutValues(failure.code, failure.message);
    return -1;
}
