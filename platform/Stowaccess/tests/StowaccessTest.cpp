// The access layer against the private MariaDB server of the test fixture.
#include "mariadb/MariaDbFixture.h"

#include <Logsmith/Logsmith.h>
#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

using stowaccess::DataAccess;
using stowaccess::ResultSet;

namespace {

// gtest builds a new fixture object for each test, so table t starts out empty in each one.
class StowaccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null m_access.
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        const auto& s = m_db.settings();
        m_access.reset(new DataAccess(s.host, s.port, s.user, s.password));
        ASSERT_TRUE(m_access->Initialize(5, 30, true, true));
        ASSERT_EQ(0, m_access->Execute(m_db.name(), "create table t (k varchar(20) primary key, v int)"));
    }

    // Declared before m_access and so destroyed after it: the connection is closed before the
    // scratch database object goes.
    testing_support::ScratchDatabase m_db;
    std::unique_ptr<DataAccess> m_access;
};

// Callers tell failure from "nothing matched" by the sign alone, so each write call must give -1
// and Query null for a statement the server refuses.
TEST_F(StowaccessTest, ErrorsAnswerMinusOneOrNullNeverZero)
{
    const std::string bad = "insert into no_such_table values (1)";
    EXPECT_EQ(-1, m_access->Insert(m_db.name(), bad));
    EXPECT_EQ(-1, m_access->Update(m_db.name(), "update no_such_table set v = 1"));
    EXPECT_EQ(-1, m_access->Execute(m_db.name(), "delete from no_such_table"));
    EXPECT_EQ(nullptr, m_access->Query(m_db.name(), "select * from no_such_table"));
    // Fails while selecting the database, before the insert is sent. The next call shows that the
    // connection still works with the right database.
    EXPECT_EQ(-1, m_access->Insert("no_such_database", "insert into t values ('a', 1)"));
    // A duplicate key is a failure too, not "0 rows".
    EXPECT_EQ(1, m_access->Insert(m_db.name(), "insert into t values ('a', 1)"));
    EXPECT_EQ(-1, m_access->Insert(m_db.name(), "insert into t values ('a', 2)"));
    // Rows handed to a write call are read and dropped: the connection goes on.
    EXPECT_EQ(-1, m_access->Insert(m_db.name(), "select * from t"));
    EXPECT_EQ(-1, m_access->Update(m_db.name(), "select 1"));
    // Would fail if the rows of the two selects above were still waiting on the connection.
    ResultSet* rs = m_access->Query(m_db.name(), "select count(*) as n from t");
    ASSERT_NE(nullptr, rs);
    DataAccess::ReleaseResulitSet(rs);
}

TEST_F(StowaccessTest, CountsRowsAndAnUnchangedUpdateStillMatches)
{
    EXPECT_EQ(3, m_access->Insert(m_db.name(), "insert into t values ('a', 1), ('b', 2), ('c', 3)"));
    // The row already holds 1, so nothing changes; the answer is 1 because the connection counts
    // matched rows. Without CLIENT_FOUND_ROWS it would be 0, the same as for the missing key
    // below.
    EXPECT_EQ(1, m_access->Update(m_db.name(), "update t set v = 1 where k = 'a'"));
    EXPECT_EQ(0, m_access->Update(m_db.name(), "update t set v = 1 where k = 'zz'"));
    // REPLACE counts the deleted old row and the inserted new one, hence 2. Now 'a' holds 9, so
    // the delete below matches only 'b' and 'c'.
    EXPECT_EQ(2, m_access->Execute(m_db.name(), "replace into t values ('a', 9)"));
    EXPECT_EQ(2, m_access->Execute(m_db.name(), "delete from t where v < 4"));
}

TEST_F(StowaccessTest, NullAndUnknownColumnsFollowTheGetterRules)
{
    // Table t is empty, yet max() without GROUP BY still gives one row, with NULL for Id.
    ResultSet* rs = m_access->Query(m_db.name(),
                                    "select null as n, -7 as i, 'text' as s, 4294967295 as u, 18446744073709551615 as big, "
                                    "max(v) as Id from t");
    ASSERT_NE(nullptr, rs);
    EXPECT_EQ(1u, rs->rowsCount());
    // Starting values that no column holds, so that a failed getter which writes to its argument
    // would show below.
    int number = 500;
    std::string text = "kept";
    EXPECT_FALSE(rs->getInt("i", &number)) << "no row before next()";
    ASSERT_TRUE(rs->next());
    EXPECT_FALSE(rs->getInt("n", &number));
    EXPECT_FALSE(rs->getString("n", text));
    EXPECT_FALSE(rs->getInt("missing", &number));
    EXPECT_EQ(500, number);
    EXPECT_EQ("kept", text);
    EXPECT_EQ(0u, rs->getUInt("n"));
    EXPECT_EQ(0u, rs->getUInt("Id")) << "max() of an empty table is NULL and reads as 0";
    EXPECT_TRUE(rs->getInt("I", &number)) << "column names ignore letter case";
    EXPECT_EQ(-7, number);
    EXPECT_TRUE(rs->getString("s", text));
    EXPECT_EQ("text", text);
    EXPECT_EQ(4294967295u, rs->getUInt("u"));
    // The value is above INT_MAX (2147483647), so getInt refuses what getUInt has just read in
    // full.
    EXPECT_FALSE(rs->getInt("u", &number)) << "out of int range";
    // 18446744073709551615 is the largest 64-bit value and must come through unchanged; a signed
    // parse would overflow on it.
    EXPECT_EQ(UINT64_MAX, rs->getUInt64("big"));
    EXPECT_FALSE(rs->next());
    EXPECT_EQ(0, DataAccess::ReleaseResulitSet(rs));
}

TEST_F(StowaccessTest, ColumnsReadInAnyOrderAndNumbersAsTextGiveTheSameValues)
{
    ResultSet* rs = m_access->Query(m_db.name(), "select 1 as a, 2 as B, ' 3' as c, '+4' as d, '5x' as e, '-' as f, "
                                                 "'99999999999' as g");
    ASSERT_NE(nullptr, rs);
    ASSERT_TRUE(rs->next());
    // The order of the reads is chosen to reach each way of finding a column. "a", "B", "c" follow
    // the select list; the second "a" jumps back; "b" differs in case from the column expected
    // next; "A" comes after the last column, when m_next is past the end. Failed reads expect 0,
    // the value number starts with.
    const struct {
        const char* column;
        bool read;
        int value;
    } reads[] = {{"a", true, 1}, {"B", true, 2}, {"c", true, 3},  {"a", true, 1},  {"b", true, 2},
                 {"d", true, 4}, {"e", true, 5}, {"f", false, 0}, {"g", false, 0}, {"A", true, 1}};
    for (const auto& r : reads) {
        int number = 0;
        // "f" fails for want of a digit, "g" because 99999999999 parses but does not fit an int.
        // "c" and "d" need the slower parse that takes a blank or a plus.
        EXPECT_EQ(r.read, rs->getInt(r.column, &number)) << r.column;
        EXPECT_EQ(r.value, number) << r.column;
    }
    EXPECT_EQ(0, DataAccess::ReleaseResulitSet(rs));
}

TEST_F(StowaccessTest, SessionSpeaksUtf8mb4WithBackslashEscapes)
{
    // After C++ has read the literal, the server gets 'a\'b\\c' and must answer a'b\c. With
    // NO_BACKSLASH_ESCAPES the quote after the backslash would end the string early. The wide text
    // holds a four-byte UTF-8 character, which the three-byte charset cannot carry.
    ResultSet* rs = m_access->Query(m_db.name(),
                                    "select @@session.sql_mode as session_mode, @@session.character_set_connection as charset_name, "
                                    "'a\\'b\\\\c' as esc_text, '\xE6\x91\x84\xF0\x9F\x93\xB7' as wide_text");
    ASSERT_NE(nullptr, rs);
    ASSERT_TRUE(rs->next());
    std::string mode, cs, escaped, wide;
    rs->getString("session_mode", mode);
    rs->getString("charset_name", cs);
    rs->getString("esc_text", escaped);
    rs->getString("wide_text", wide);
    EXPECT_EQ(std::string::npos, mode.find("NO_BACKSLASH_ESCAPES"));
    EXPECT_NE(std::string::npos, mode.find("STRICT_TRANS_TABLES"));
    EXPECT_EQ("utf8mb4", cs);
    EXPECT_EQ("a'b\\c", escaped);
    EXPECT_EQ("\xE6\x91\x84\xF0\x9F\x93\xB7", wide);
    DataAccess::ReleaseResulitSet(rs);
}

TEST_F(StowaccessTest, BatchUpdateKeepsAllOrNothing)
{
    std::deque<std::string> good = {"insert into t values ('a', 1)", "update t set v = 2 where k = 'a'"};
    EXPECT_EQ(2, m_access->Update(m_db.name(), good));
    // The first statement succeeds and the second hits the key 'a' from the batch before, so the
    // new row 'b' has to be rolled back. The checks below then find one row, still with v = 2.
    std::deque<std::string> failing = {"insert into t values ('b', 1)", "insert into t values ('a', 1)"};
    EXPECT_EQ(-1, m_access->Update(m_db.name(), failing));
    EXPECT_EQ("1", m_db.scalar("select count(*) as c from t", "c"));
    EXPECT_EQ("2", m_db.scalar("select v from t where k = 'a'", "v"));
}

TEST_F(StowaccessTest, NeverLogsStatementsOrPasswords)
{
    std::vector<std::string> lines;
    std::mutex linesLock;
    // The hook refers to local variables, so it must be taken out again before they go. Only
    // EXPECT checks stand in between, because a fatal one would return with the hook still set.
    Logsmith::SetCaptureHook([&](int, const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> guard(linesLock);
        lines.push_back(function + " " + text);
    });
    // Strict mode refuses the text for the int column v, so this statement fails and is logged.
    m_access->Insert(m_db.name(), "insert into t values ('secret-value-1', 'not a number')");
    // Parsed as a subtraction of unknown columns, so the server's error message quotes part of the
    // statement. The query answers null, which leaves nothing to release.
    m_access->Query(m_db.name(), "select secret-value-2 from t");
    const auto& s = m_db.settings();
    DataAccess wrong(s.host, s.port, s.user, "wrong-password-3");
    // Reconnect is off, so the Execute below is refused without another login attempt.
    EXPECT_FALSE(wrong.Initialize(5, 5, false, true));
    EXPECT_EQ(-1, wrong.Execute(m_db.name(), "delete from t")) << "a connection that never opened refuses";
    Logsmith::SetCaptureHook({});
    // Without any captured line the loop below would pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("secret-value")) << line;
        EXPECT_EQ(std::string::npos, line.find("wrong-password")) << line;
        EXPECT_EQ(std::string::npos, line.find(s.password)) << line;
    }
}

// The connection goes on as another account only once that account opened:
// a refused one leaves the connection as it was, and a reconnection after
// the change logs in as the new account.
TEST_F(StowaccessTest, ChangeUserKeepsTheOldAccountUntilTheNewOneOpens)
{
    const testing_support::MariaDbSettings other = m_db.prelogin();
    // Asks the server who is logged in, not the object. user() gives name@host, and the part
    // before the @ is compared. A failed query gives an empty name; ReleaseResulitSet takes the
    // null.
    auto user = [&] {
        std::string name;
        ResultSet* rs = m_access->Query(m_db.name(), "select substring_index(user(), '@', 1) as u");
        if (rs != nullptr && rs->next())
            rs->getString("u", name);
        DataAccess::ReleaseResulitSet(rs);
        return name;
    };
    EXPECT_FALSE(m_access->ChangeUser(other.user, "not its password"));
    // The refused login must have put the old connection back, not merely the old name.
    EXPECT_EQ(m_db.settings().user, user());
    EXPECT_EQ(1, m_access->Insert(m_db.name(), "insert into t values ('kept', 1)")) << "still usable";
    ASSERT_TRUE(m_access->ChangeUser(other.user, other.password));
    EXPECT_EQ(other.user, user());
    // The same kind of insert worked for the old account, so the refusal shows that the server now
    // applies the other account's rights.
    EXPECT_EQ(-1, m_access->Insert(m_db.name(), "insert into t values ('refused', 1)")) << "the new account's rights";
    std::string name;
    std::string password;
    m_access->Account(&name, &password);
    EXPECT_EQ(other.user, name);
    EXPECT_EQ(other.password, password);
    // A dropped connection comes back as the new account.
    ASSERT_GE(m_db.admin().Execute("", "KILL USER '" + other.user + "'"), 0);
    // The query fails on the killed connection; run logs in again with the stored account and
    // repeats it, as it is a read. Had ChangeUser not kept the new name, the old one would appear
    // here.
    EXPECT_EQ(other.user, user());
}

// Failures to connect must come back as false, null or -1, without a crash on the null connection
// handle.
TEST(StowaccessConnectTest, ClosedPortAndUnreachableServerFailCleanly)
{
    DataAccess closed("127.0.0.1", 1, "tarvel", "x");
    EXPECT_FALSE(closed.Initialize(2, 2, true, true));
    // Reconnect is on, so each of these statements tries to connect again and fails again.
    EXPECT_EQ(nullptr, closed.Query("", "select 1"));
    EXPECT_EQ(-1, closed.Insert("", "select 1"));
    // Initialize is not called, so ensureConnected refuses without trying the port.
    DataAccess neverInitialised("127.0.0.1", 1, "tarvel", "x");
    EXPECT_EQ(-1, neverInitialised.Update("", "select 1"));
}

// A server that went away and came back: the first read on the dead
// connection reconnects and is answered.
TEST(StowaccessRestartTest, TheFirstReadAfterTheServerReturnsIsAnswered)
{
    // A server of its own, since restarting the one the other tests use would break their
    // connections.
    testing_support::PrivateMariaDb server("stowaccess-restart");
    ASSERT_TRUE(server.ready()) << server.log();
    const testing_support::MariaDbSettings& s = server.settings();
    DataAccess access(s.host, s.port, s.user, s.password);
    ASSERT_TRUE(access.Initialize(5, 30, true, true));
    // Makes sure the connection works before the restart, so that the later read meets a
    // connection that was open and then died.
    ResultSet* before = access.Query(s.database, "select 1 as one");
    ASSERT_NE(nullptr, before);
    DataAccess::ReleaseResulitSet(before);

    ASSERT_EQ(server.restart(1), 0);
    ResultSet* after = access.Query(s.database, "select 1 as one");
    // Not a fatal check: the release below accepts null, and the write after it is still tried.
    EXPECT_NE(nullptr, after);
    DataAccess::ReleaseResulitSet(after);
    // A write is not repeated; once the connection is new, writes work again.
    EXPECT_EQ(0, access.Execute(s.database, "create table restarted (k int)"));
}

// A scratch database whose schema did not load is not ready: the tests
// over it would otherwise fail later on missing tables.
TEST(ScratchDatabaseTest, IsNotReadyWhenItsSchemaDidNotLoad)
{
    testing_support::MariaDbSettings server = testing_support::mariaDbSettings();
    ASSERT_TRUE(server.valid) << "no database server (is the mariadb fixture running?)";
    // The same server without the schemas below must be ready; otherwise the loop would pass for
    // the wrong reason.
    EXPECT_TRUE(testing_support::ScratchDatabase(server).ready());
    const std::string folder = ::testing::TempDir();
    struct Case {
        const char* name;
        const char* content; // null: no such file
    };
    // Four ways to end up without a full schema: no file, an empty file, a file without a
    // statement, and one whose second statement fails after the first created a table. A
    // half-loaded schema must not count as ready either.
    const Case cases[] = {{"missing.sql", nullptr},
                          {"empty.sql", ""},
                          {"comments.sql", "-- nothing but a comment\n"},
                          {"broken.sql", "create table ok (k int);\ncreate tabel broken (k int);\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::MariaDbSettings settings = server;
        settings.schema = folder + "/" + c.name;
        // Clears what an earlier run may have left in the temporary folder; "missing.sql" in
        // particular must really be absent.
        std::remove(settings.schema.c_str());
        if (c.content != nullptr)
            std::ofstream(settings.schema) << c.content;
        EXPECT_FALSE(testing_support::ScratchDatabase(settings).ready());
    }
}

}  // namespace
