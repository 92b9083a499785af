/*
 * Runs SQL over a single MariaDB connection that all callers of one object share under a recursive
 * mutex. A statement goes through run to runOnce, which connects if needed, selects the database,
 * sends the text, polls for the answer and reads its head. The calling method then fetches the
 * rows or the count from the same connection, so it must still hold the lock. The last failure is
 * kept in m_lastCode, m_lastMessage and m_lost. No connection is opened before Initialize, whose
 * settings later reconnections use again.
 */
#include "Stowaccess/DataAccess.h"

#include "Stowaccess/ResultSet.h"

#include <Logsmith/Logsmith.h>
#include <mariadb/errmsg.h>
#include <mariadb/mysql.h>
#include <poll.h>

#include <cerrno>
#include <string>
#include <utility>

namespace stowaccess {

namespace {

// The session keeps backslash escapes (no NO_BACKSLASH_ESCAPES): the literal
// writer of the table objects relies on them.
const char* const kStrictMode = "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";
const char* const kLenientMode = "SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'";

bool connectionLost(unsigned int error)
{
    // After these client errors the handle is of no more use. Any other error, such as a duplicate
    // key, leaves the session usable.
    return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST || error == CR_CONNECTION_ERROR;
}

}  // namespace

DataAccess::DataAccess(const std::string& host, unsigned int port, const std::string& user, const std::string& password)
    : m_host(host), m_port(port), m_user(user), m_password(password)
{
}

DataAccess::~DataAccess()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    disconnect();
}

bool DataAccess::Initialize(unsigned int connectTimeout, unsigned int readWriteTimeout, bool reconnect, bool strictMode)
{
    // May be called again: the settings are stored first because open and connect read them, then
    // the old connection is replaced. If connecting fails, m_initialized stays true, so with
    // reconnect set the next statement tries again.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_connectTimeout = connectTimeout;
    m_readWriteTimeout = readWriteTimeout;
    m_reconnect = reconnect;
    m_strictMode = strictMode;
    m_initialized = true;
    disconnect();
    return connect();
}

bool DataAccess::ChangeUser(const std::string& user, const std::string& password)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_initialized)
        return false;
    // The old connection is set aside, not closed, until the new login has succeeded. connect
    // overwrites m_mysql and clears m_currentDatabase even when it fails, so both are saved along
    // with the account, and all four are put back on failure.
    st_mysql* held = m_mysql;
    const std::string heldDatabase = m_currentDatabase;
    std::string heldUser = std::move(m_user);
    std::string heldPassword = std::move(m_password);
    m_user = user;
    m_password = password;
    m_mysql = nullptr;
    if (!connect()) {
        m_mysql = held;
        m_currentDatabase = heldDatabase;
        m_user = std::move(heldUser);
        m_password = std::move(heldPassword);
        return false;
    }
    if (held != nullptr)
        mysql_close(held);
    return true;
}

void DataAccess::Account(std::string* user, std::string* password)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *user = m_user;
    if (password != nullptr)
        *password = m_password;
}

// A new connection with this object's settings, or null (logged). Once an
// answer has begun, readTimeout bounds each wait for more of it.
st_mysql* DataAccess::open(unsigned int readTimeout) const
{
    MYSQL* mysql = mysql_init(nullptr);
    if (mysql == nullptr)
        return nullptr;
    unsigned int connectTimeout = m_connectTimeout;
    unsigned int writeTimeout = m_readWriteTimeout;
    // A timeout of 0 sets no option and leaves the client library's own default in force.
    if (connectTimeout > 0)
        mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    if (readTimeout > 0)
        mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    if (writeTimeout > 0)
        mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // An address instead of a null host makes the client library use TCP; for a null host it would
    // try the local socket.
    const char* host = m_host.empty() ? "127.0.0.1" : m_host.c_str();
    // No database is named here, since selectDatabase picks one for each statement.
    // CLIENT_FOUND_ROWS makes an UPDATE count the rows it matched, so setting a value that is
    // already there answers 1 and not 0.
    if (mysql_real_connect(mysql, host, m_user.c_str(), m_password.c_str(), nullptr, m_port, nullptr,
                           CLIENT_FOUND_ROWS) == nullptr) {
        Jw_Write_Log(300, "DataAccess", "cannot connect to %s:%u (error %u)", host, m_port, mysql_errno(mysql));
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

bool DataAccess::connect()
{
    m_mysql = open(m_readWriteTimeout);
    if (m_mysql == nullptr)
        return false;
    const char* mode = m_strictMode ? kStrictMode : kLenientMode;
    // Both settings belong to the session and are lost with it, so every new main connection
    // passes through here. If either fails the connection is dropped, so that no statement runs
    // under another charset or mode.
    if (mysql_set_character_set(m_mysql, "utf8mb4") != 0 || mysql_query(m_mysql, mode) != 0) {
        Jw_Write_Log(300, __FUNCTION__, "cannot set up the session (error %u)", mysql_errno(m_mysql));
        disconnect();
        return false;
    }
    // A new session has no default database; a name left over from the old one would make
    // selectDatabase skip the selection it needs.
    m_currentDatabase.clear();
    return true;
}

void DataAccess::disconnect()
{
    if (m_mysql != nullptr)
        mysql_close(m_mysql);
    m_mysql = nullptr;
    m_currentDatabase.clear();
}

bool DataAccess::ensureConnected()
{
    if (m_mysql != nullptr)
        return true;
    // Without the reconnect setting a lost connection stays lost until Initialize or ChangeUser
    // opens another.
    if (!m_initialized || !m_reconnect)
        return false;
    return connect();
}

bool DataAccess::selectDatabase(const std::string& database)
{
    // An empty name means the statement runs in whatever database is selected now, or in none. The
    // name is remembered only after the server accepted it, so a refused database is asked for
    // again next time.
    if (database.empty() || database == m_currentDatabase)
        return true;
    if (mysql_select_db(m_mysql, database.c_str()) != 0)
        return false;
    m_currentDatabase = database;
    return true;
}

void DataAccess::noteFailure()
{
    // Number and message are copied out before disconnect, because closing the handle frees them.
    unsigned int error = mysql_errno(m_mysql);
    m_lastCode = error;
    m_lastMessage = mysql_error(m_mysql);
    // Only the number: the server's message may quote the statement.
    Jw_Write_Log(300, "DataAccess", "statement failed (error %u)", error);
    m_lost = connectionLost(error);
    if (m_lost)
        disconnect();
}

bool DataAccess::run(const std::string& database, const std::string& statement, Kind kind)
{
    // Notes whether a connection was there before the statement. If not, runOnce has just tried a
    // new one, and a second attempt would gain nothing.
    bool held = m_mysql != nullptr;
    m_lost = false;
    // These defaults are what a caller sees when runOnce cannot connect at all, as noteFailure
    // needs a handle and is not called then.
    m_lastCode = 0;
    m_lastMessage = "no connection to the database";
    if (runOnce(database, statement, kind))
        return true;
    // A connection the server ended meanwhile (a restart) fails its first
    // statement: one new connection, and a read is sent again on it.
    if (!held || !m_lost || !m_initialized || !m_reconnect)
        return false;
    // A lost write still renews the connection for later statements but answers false: the server
    // may have carried it out before the link broke, and sending an insert again could add the row
    // twice.
    if (!connect() || kind != Kind::Read)
        return false;
    Jw_Write_Log(300, "DataAccess", "connection renewed; the query is sent again");
    return runOnce(database, statement, kind);
}

bool DataAccess::runOnce(const std::string& database, const std::string& statement, Kind kind)
{
    if (!ensureConnected())
        return false;
    // Sending and reading are separate calls so that awaitAnswer can wait between them. A plain
    // mysql_real_query would block in the read, under the read timeout, for writes as well.
    if (!selectDatabase(database) ||
        mysql_send_query(m_mysql, statement.data(), static_cast<unsigned long>(statement.size())) != 0) {
        noteFailure();
        return false;
    }
    // m_lost stays false on this path, so run does not send the statement again after a timeout,
    // not even a read.
    if (!awaitAnswer(kind)) {
        // The answer can no longer be read in step with the statement.
        m_lastMessage = "the database did not answer in time";
        disconnect();
        return false;
    }
    if (mysql_read_query_result(m_mysql) != 0) {
        noteFailure();
        return false;
    }
    return true;
}

// Waits until the server begins to answer the statement just sent (or ends
// the connection, which the read then reports).
bool DataAccess::awaitAnswer(Kind kind)
{
    const int fd = static_cast<int>(mysql_get_socket(m_mysql));
    const unsigned long connectionId = mysql_thread_id(m_mysql);
    // poll takes milliseconds: 30 s becomes 30000. Without a timeout the slice is -1, which waits
    // without limit, and the code after the ready check is not reached.
    const int slice = m_readWriteTimeout > 0 ? static_cast<int>(m_readWriteTimeout) * 1000 : -1;
    unsigned int waited = 0;
    for (;;) {
        pollfd answer = {fd, POLLIN, 0};
        int ready = poll(&answer, 1, slice);
        // A signal ended the wait early; it starts again with a full slice and is not added to the
        // time waited.
        if (ready < 0 && errno == EINTR)
            continue;
        // Data, a closed socket and a poll error all end the wait here; the read that follows
        // finds out which it was.
        if (ready != 0)
            return true;
        waited += m_readWriteTimeout;
        // A late read is given up after one slice, as it can be asked again. A write goes on
        // waiting for as long as the server still has the connection, because giving up would
        // leave its outcome unknown. With 30 s slices, the third round has waited 90 s.
        if (kind == Kind::Read) {
            Jw_Write_Log(300, "DataAccess", "query answer late after %u s; given up", waited);
            return false;
        }
        if (!serverHolds(connectionId)) {
            Jw_Write_Log(300, "DataAccess", "write answer late after %u s and the server lost its connection; outcome unknown",
                         waited);
            return false;
        }
    }
}

// Whether the server can be reached and still has the connection.
bool DataAccess::serverHolds(unsigned long connectionId) const
{
    // The main connection is busy with the unanswered statement, so a second, short-lived one
    // asks. It logs in with the same account, whose own connections the process list shows without
    // further rights. A failed login or query counts as not held.
    MYSQL* probe = open(m_readWriteTimeout);
    if (probe == nullptr)
        return false;
    std::string sql = "select 1 from information_schema.processlist where id = " + std::to_string(connectionId);
    bool holds = false;
    if (mysql_real_query(probe, sql.data(), static_cast<unsigned long>(sql.size())) == 0) {
        MYSQL_RES* result = mysql_store_result(probe);
        holds = result != nullptr && mysql_num_rows(result) > 0;
        // result may be null here; mysql_free_result accepts that.
        mysql_free_result(result);
    }
    mysql_close(probe);
    return holds;
}

int64_t DataAccess::affectedRows(const std::string& database, const std::string& statement)
{
    // Held over both the statement and the count, since the count is that of the last statement on
    // the connection. run takes no lock itself and relies on its callers for it.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!run(database, statement, Kind::Write))
        return -1;
    // A statement that returns rows is no write; its rows must still be read,
    // or the shared connection refuses every later statement.
    if (mysql_field_count(m_mysql) > 0) {
        mysql_free_result(mysql_store_result(m_mysql));
        return -1;
    }
    my_ulonglong rows = mysql_affected_rows(m_mysql);
    // The library marks an error with all bits set in an unsigned type, hence the cast before
    // comparing.
    if (rows == static_cast<my_ulonglong>(-1))
        return -1;
    return static_cast<int64_t>(rows);
}

int64_t DataAccess::Insert(std::string database, std::string statement)
{
    return affectedRows(database, statement);
}

int DataAccess::Update(std::string database, std::string statement)
{
    return static_cast<int>(affectedRows(database, statement));
}

int DataAccess::Execute(std::string database, std::string statement)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!run(database, statement, Kind::Write))
        return -1;
    // Unlike affectedRows, a statement that returns rows is accepted here and answers how many
    // there were; the rows themselves are dropped.
    if (mysql_field_count(m_mysql) > 0) {
        MYSQL_RES* result = mysql_store_result(m_mysql);
        if (result == nullptr)
            return -1;
        auto rows = mysql_num_rows(result);
        mysql_free_result(result);
        return static_cast<int>(rows);
    }
    my_ulonglong rows = mysql_affected_rows(m_mysql);
    if (rows == static_cast<my_ulonglong>(-1))
        return -1;
    return static_cast<int>(rows);
}

int DataAccess::Update(std::string database, std::deque<std::string>& statements)
{
    return Update(std::move(database), statements, nullptr);
}

int DataAccess::Update(std::string database, std::deque<std::string>& statements, StatementFailure* failure)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    StatementFailure why;
    int result = runAll(database, statements, &why);
    // The caller's struct is written only on failure and only if one was given; after success it
    // keeps its old content.
    if (result < 0 && failure != nullptr)
        *failure = std::move(why);
    return result;
}

int DataAccess::runAll(const std::string& database, std::deque<std::string>& statements, StatementFailure* why)
{
    if (statements.empty())
        return 0;
    // Index -1 tells that START TRANSACTION or COMMIT failed, not one of the caller's statements,
    // which count from 0.
    if (!run(database, "START TRANSACTION", Kind::Write))
        return failed(-1, why);
    int index = 0;
    for (const std::string& statement : statements) {
        if (!run(database, statement, Kind::Write)) {
            // The failure is recorded before the rollback. m_mysql is null after a timeout or when
            // reconnecting failed; the server then undoes the open transaction when the old
            // session ends. On a renewed connection the ROLLBACK finds nothing to undo.
            failed(index, why);
            if (m_mysql != nullptr)
                mysql_query(m_mysql, "ROLLBACK");
            return -1;
        }
        // Rows that a statement in the batch returns must be read off before the next statement
        // can be sent.
        if (mysql_field_count(m_mysql) > 0)
            mysql_free_result(mysql_store_result(m_mysql));
        ++index;
    }
    if (!run(database, "COMMIT", Kind::Write))
        return failed(-1, why);
    return static_cast<int>(statements.size());
}

int DataAccess::failed(int index, StatementFailure* why) const
{
    why->index = index;
    why->code = m_lastCode;
    why->message = m_lastMessage;
    return -1;
}

ResultSet* DataAccess::Query(std::string database, std::string statement)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!run(database, statement, Kind::Read))
        return nullptr;
    // All rows are copied to the client here, so the ResultSet needs neither the lock nor the
    // connection afterwards and outlives a reconnect.
    MYSQL_RES* result = mysql_store_result(m_mysql);
    if (result == nullptr) {
        // Null without an error means the statement returns no rows, such as an UPDATE; the answer
        // is null too, but nothing is logged. The caller owns a returned set and hands it to
        // ReleaseResulitSet.
        if (mysql_errno(m_mysql) != 0)
            noteFailure();
        return nullptr;
    }
    return new ResultSet(result);
}

void DataAccess::BeginExclusive()
{
    // Keeps other threads out over several calls. The mutex is recursive, so the holder's own
    // calls still pass; the same thread must call EndExclusive once for each BeginExclusive.
    m_lock.lock();
}

void DataAccess::EndExclusive()
{
    m_lock.unlock();
}

int DataAccess::ReleaseResulitSet(ResultSet* resultSet)
{
    if (resultSet == nullptr)
        return -1;
    delete resultSet;
    return 0;
}

}  // namespace stowaccess
