// Database access layer: one connection to a MariaDB/MySQL server that every
// table object of the configuration database shares. Each call takes the
// connection for itself, so callers on several threads need no lock of their
// own; results are read whole into a ResultSet, which needs no lock after.
//
// Every statement call answers -1 on an error, never 0: the table objects
// read "above 0" as success and pass 0 on as "nothing changed".
// Statement texts and the password are never written to a log.
//
// A query gives up when its answer takes longer than the read time-out. A
// write is never given up while the server still works on it: it would be
// reported failed although the server may store it, and a caller's retry
// would store it twice. Each time the read time-out passes without an answer
// a second connection asks the server whether the write's connection is still
// there; the write fails only when the server cannot be reached or has let
// the connection go.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

struct st_mysql;

namespace stowaccess {

class ResultSet;

// Why a statement list was not kept: the statement that failed (its place in
// the list; -1 when the transaction itself could not begin or end) and the
// server's error number and message. The message may quote a value of the
// statement, so it is for the caller to show with care, never for a log.
struct StatementFailure {
    int index = -1;
    unsigned int code = 0;
    std::string message;
};

class DataAccess {
public:
    // Keeps the settings only; connecting is Initialize's.
    DataAccess(const std::string& host, unsigned int port, const std::string& user, const std::string& password);
    virtual ~DataAccess();
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;

    // Connects. connectTimeout and readWriteTimeout are in seconds (0: none);
    // reconnect lets a later call open a new connection
    // after the server dropped this one (the call that met the loss still
    // fails: nothing is sent twice); strictMode makes the server refuse values
    // that do not fit their column instead of cutting them. The session always
    // speaks utf8mb4 with backslash escapes on. False: not usable.
    bool Initialize(unsigned int connectTimeout, unsigned int readWriteTimeout, bool reconnect, bool strictMode);

    // Ours: goes on as another account of the same server. A connection of
    // that account is opened first; only when it is there does it replace
    // the current one (and later reconnections use that account). False:
    // the account did not open and everything stays as it was.
    bool ChangeUser(const std::string& user, const std::string& password);
    // The account the connection uses now; the password only for a caller
    // that logs in as the same account (never for a log). password may be
    // null.
    void Account(std::string* user, std::string* password);

    // INSERT: rows written, or -1.
    virtual int64_t Insert(std::string database, std::string statement);
    // UPDATE: rows matched (an update that changes nothing is not a failure), or -1.
    virtual int Update(std::string database, std::string statement);
    // Several statements in one transaction: the number of statements, or -1
    // (and nothing of them is kept).
    virtual int Update(std::string database, std::deque<std::string>& statements);
    // The same, saying why when nothing was kept.
    int Update(std::string database, std::deque<std::string>& statements, StatementFailure* failure);
    // DELETE, REPLACE and anything else without rows: rows affected, or -1.
    virtual int Execute(std::string database, std::string statement);
    // SELECT: a new buffered result set, or null on an error.
    virtual ResultSet* Query(std::string database, std::string statement);

    // Holds the connection for the calling thread until EndExclusive, so that
    // several statements run back to back with nobody else's in between (the
    // calls above may be made meanwhile from the same thread). Nests.
    virtual void BeginExclusive();
    virtual void EndExclusive();

    static int ReleaseResulitSet(ResultSet* resultSet);

private:
    enum class Kind { Read, Write };

    st_mysql* open(unsigned int readTimeout) const;
    bool connect();
    void disconnect();
    bool ensureConnected();
    bool selectDatabase(const std::string& database);
    bool run(const std::string& database, const std::string& statement, Kind kind);
    bool runOnce(const std::string& database, const std::string& statement, Kind kind);
    bool awaitAnswer(Kind kind);
    bool serverHolds(unsigned long connectionId) const;
    int runAll(const std::string& database, std::deque<std::string>& statements, StatementFailure* why);
    int failed(int index, StatementFailure* why) const;
    int64_t affectedRows(const std::string& database, const std::string& statement);
    void noteFailure();

    std::string m_host;
    unsigned int m_port;
    std::string m_user;
    std::string m_password;
    unsigned int m_connectTimeout = 0;
    unsigned int m_readWriteTimeout = 0;
    bool m_reconnect = false;
    bool m_strictMode = true;
    bool m_initialized = false;
    bool m_lost = false; // the last failure was the connection's end
    unsigned int m_lastCode = 0;
    std::string m_lastMessage;

    std::recursive_mutex m_lock;
    st_mysql* m_mysql = nullptr;
    std::string m_currentDatabase;
};

// Scoped BeginExclusive/EndExclusive.
class ExclusiveSection {
public:
    explicit ExclusiveSection(DataAccess& access) : m_access(access) { m_access.BeginExclusive(); }
    ~ExclusiveSection() { m_access.EndExclusive(); }
    ExclusiveSection(const ExclusiveSection&) = delete;
    ExclusiveSection& operator=(const ExclusiveSection&) = delete;

private:
    DataAccess& m_access;
};

}  // namespace stowaccess
