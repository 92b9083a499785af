// The configuration database of the client and of the alarm service:
// connection, GUIDs, the first-run writes, alarm records and the common
// commands of a configuration import. Usable before any server login.
#pragma once

#include <qd/QdRecords.h>
#include <sharedata/SharedataExport.h>

#include <deque>
#include <string>

class SHAREDATA_EXPORT CSystemInfo {
public:
    static CSystemInfo* CreateInstence();
    // Null before CreateInstence and after ReleaseInstence.
    static CSystemInfo* GetInstence();
    static void ReleaseInstence();
    // A new GUID text (36 characters) in buffer; -1 when size is below 37.
    static int GetGuid(char* buffer, int size);

    // 0 connected, -1 not.
    int ConnectDatabase(const char* host, int port, const char* user, const char* password, const char* database);
    int DisConnectDatabase();
    // Ours, not one of the shared-data library's calls: the connection goes
    // on as the logged-in user's own database account (the database's rules
    // then hold for him, whatever this process sends), opened with his login
    // password; 0, or -1 when that account did not open and the connection
    // stays as it was. 0 without a connection: nothing to change.
    int UseUserAccount(const char* userGuid, const char* password);
    // Ours: back to the account ConnectDatabase was given (at a log-out).
    int UseInstallationAccount();
    // Ours: the account the connection uses now, for a tool that must log
    // in as the same account (the configuration export); false without a
    // connection. The password never goes to a log or a command line.
    bool GetDatabaseLogin(std::string* host, int* port, std::string* user, std::string* password,
                          std::string* database);
    // The number of servers configured; negative when the database cannot
    // be used.
    int LoadSystemInfo();

    // 405 all users, 404 the key's user; null for none or a failure.
    __tagQdUserInfoList* GetUserInfo(int request, const __tagQdUserInfo* key, int value, bool reload);
    void ReleaseUserInfo(__tagQdUserInfoList* list);
    // Ours, not one of the shared-data library's calls: the number of users
    // in the database, or -1 when the user table cannot be read. GetUserInfo
    // gives null for both an empty table and a failure; a first-run check
    // must tell them apart.
    int GetUserCount();
    // 6: all channels for an empty key GUID, else that channel.
    __tagQdChannelParamList* GetChannelParam(int request, const __tagQdChannelParam* key, int value, bool reload);
    void ReleaseChannelParamList(__tagQdChannelParamList* list);
    // The whole tree of a view group (groups, views, items, carousels)
    // replaces what the database held for it.
    int SetViewGroupData(__tagQdViewGroup* viewGroup);
    // The view group and everything in it leave the database.
    int DeleteViewGroupData(__tagQdViewGroup* viewGroup);
    // 501 add, 502 modify, 503 delete (every non-empty key field of a record
    // must match); count 0 allowed.
    int SetChannelRightsParam(int request, __tagQdUserChannelRights* rights, int count);
    // 401 add, 402 modify, 403 delete by GUID.
    int SetUserInfo(int request, __tagQdUserInfo* users, int count);
    // 1101 an alarm begins, 1102 it ends; the event is type 300 with an
    // alarm record. Negative when nothing was written.
    int SetEventParam(int request, __tagQdEventInfo* events, int count);
    // 2305 "delete from <table>", 2301 one statement: only a delete of a
    // configuration table or an insert of literal rows into one runs.
    int CommonCmd(int request, __tagQdCommonCmdParam* command);
    // Ours, not one of the shared-data library's calls: the statements of a
    // configuration import, each one that CommonCmd would run, in one
    // transaction. 0 when all of them were committed; -1 when nothing was
    // kept, with *failed the statement refused or failing (-1 for none of
    // them: no database, or the transaction itself) and *reason the
    // database's reason, without the values it quotes.
    int CommonCmdList(std::deque<std::string>& statements, int* failed, std::string* reason);

private:
    CSystemInfo() = default;
    ~CSystemInfo();
};
