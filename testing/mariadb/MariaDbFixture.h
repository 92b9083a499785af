// Test support for the private MariaDB server of the "mariadb" ctest fixture:
// its settings, and scratch databases that hold the schema, one per test, so
// that tests running side by side never see each other's rows.
#pragma once

#include "TestPaths.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct MariaDbSettings {
    std::string host;
    unsigned int port = 0;
    std::string user;
    std::string password;
    std::string database;
    std::string schema;
    // Who may do what (rights.sql): loaded after the schema.
    std::string rights;
    bool valid = false;
};

inline std::string mariaDbIniPath()
{
    return workDir() + "/mariadb/mariadb-fixture.ini";
}

// The settings of the fixture's server, or of another server's ini file.
inline MariaDbSettings mariaDbSettings(const std::string& iniPath = mariaDbIniPath())
{
    MariaDbSettings settings;
    std::ifstream in(iniPath);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (values.count("port") == 0)
        return settings;
    settings.host = values["host"];
    settings.port = static_cast<unsigned int>(std::stoul(values["port"]));
    settings.user = values["user"];
    settings.password = values["password"];
    settings.database = values["database"];
    settings.schema = values["schema"];
    settings.rights = values["rights"];
    settings.valid = true;
    return settings;
}

// The statements of a schema file, comments left out, as the mariadb tool
// splits them: at a line ending in the delimiter, which a DELIMITER line
// changes.
inline std::vector<std::string> schemaStatements(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> statements;
    std::string line;
    std::string current;
    std::string delimiter = ";";
    while (std::getline(in, line)) {
        if (line.rfind("DELIMITER ", 0) == 0) {
            delimiter = line.substr(10);
            continue;
        }
        if (current.empty() && (line.rfind("--", 0) == 0 || line.empty()))
            continue;
        const bool last = line.size() >= delimiter.size()
            && line.compare(line.size() - delimiter.size(), delimiter.size(), delimiter) == 0;
        current += (last ? line.substr(0, line.size() - delimiter.size()) : line) + "\n";
        if (last) {
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
}

// What the mariadb tool answers to a statement, run as an account of a
// server: its exit status and what it wrote (both streams). The password
// goes to the tool in an option file of the test's own (mode 0600), the
// statement on its standard input: neither reaches a command line.
struct ToolAnswer {
    int status = -1;
    std::string output;
};

inline ToolAnswer runMariaDbTool(const MariaDbSettings& account, const std::string& database,
                                 const std::string& statement)
{
    static std::atomic<int> counter{0};
    const std::string stem = workDir() + "/mariadb-tool-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    ToolAnswer answer;
    {
        std::ofstream options(stem + ".cnf");
        options << "[client]\nuser=\"" << account.user << "\"\npassword=\"" << account.password << "\"\nhost=\""
                << account.host << "\"\nport=" << account.port << "\n";
        std::ofstream(stem + ".sql") << statement << "\n";
    }
    std::filesystem::permissions(stem + ".cnf", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string command = "mariadb --defaults-extra-file=" + stem + ".cnf -N -B -D " + database + " <" + stem +
                                ".sql >" + stem + ".out 2>&1";
    const int status = std::system(command.c_str());
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(stem + ".out");
    std::stringstream text;
    text << in.rdbuf();
    answer.output = text.str();
    for (const char* suffix : {".cnf", ".sql", ".out"})
        std::remove((stem + suffix).c_str());
    return answer;
}

// A database of its own with the schema loaded, dropped again at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const MariaDbSettings& server = mariaDbSettings())
        : m_settings(server),
          m_admin(m_settings.host, m_settings.port, m_settings.user, m_settings.password)
    {
        static std::atomic<int> counter{0};
        m_name = "wt_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        if (!m_settings.valid || !m_admin.Initialize(5, 30, true, true))
            return;
        if (m_admin.Execute("", "DROP DATABASE IF EXISTS " + m_name) < 0 ||
            m_admin.Execute("", "CREATE DATABASE " + m_name + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci") < 0)
            return;
        // A schema that is missing or holds no statement is a failure too:
        // the database would be ready without a table.
        std::vector<std::string> statements = schemaStatements(m_settings.schema);
        std::vector<std::string> rights = schemaStatements(m_settings.rights);
        if (statements.empty() || rights.empty())
            return;
        statements.insert(statements.end(), rights.begin(), rights.end());
        for (const std::string& statement : statements) {
            if (m_admin.Execute(m_name, statement) < 0)
                return;
        }
        m_ready = true;
    }
    ~ScratchDatabase()
    {
        if (!m_settings.valid)
            return;
        m_admin.Execute("", "DROP DATABASE IF EXISTS " + m_name);
        dropAccounts();
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool ready() const { return m_ready; }
    const std::string& name() const { return m_name; }
    const MariaDbSettings& settings() const { return m_settings; }
    // A connection of the test's own for checking rows behind the code's back.
    stowaccess::DataAccess& admin() { return m_admin; }

    // The settings of another account on this server.
    MariaDbSettings as(const std::string& user, const std::string& password) const
    {
        MariaDbSettings other = m_settings;
        other.user = user;
        other.password = password;
        return other;
    }
    // An account such as database.ini beside a client names: the pre-login
    // role of this database, made on the first call.
    MariaDbSettings prelogin()
    {
        const std::string user = m_name + "_client";
        if (m_preloginPassword.empty()) {
            m_preloginPassword = "pre-" + std::to_string(getpid()) + "-" + m_name;
            const std::string account = "'" + user + "'@'%'";
            m_admin.Execute("", "CREATE USER " + account + " IDENTIFIED BY '" + m_preloginPassword + "'");
            m_admin.Execute("", "GRANT '" + m_name + "_prelogin' TO " + account);
            m_admin.Execute("", "SET DEFAULT ROLE '" + m_name + "_prelogin' FOR " + account);
        }
        return as(user, m_preloginPassword);
    }
    // The own account of a stored user, as the server host makes it when
    // the user logs in with that password; invalid settings when the user
    // has none (unknown, or of a type without an account).
    MariaDbSettings userAccount(const std::string& userName, const std::string& password)
    {
        m_admin.Execute(m_name, "CALL account_login('" + escaped(userName) + "', '" + escaped(password) + "')");
        const std::string guid =
            scalar("SELECT Guid FROM userinfo WHERE UserName = '" + escaped(userName) + "' ORDER BY Id LIMIT 1", "Guid");
        const std::string user = m_name + "." + guid;
        MariaDbSettings account = as(user, password);
        account.valid = !guid.empty()
            && !scalar("SELECT User FROM mysql.global_priv WHERE User = '" + escaped(user) + "' AND Host = '%'", "User")
                    .empty();
        return account;
    }

    // The first column of the first row of a query, or "" (NULL, no row, error).
    std::string scalar(const std::string& statement, const std::string& column)
    {
        std::string out;
        stowaccess::ResultSet* rs = m_admin.Query(m_name, statement);
        if (rs != nullptr && rs->next())
            rs->getString(column, out);
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return out;
    }

    // An own account for a user GUID with the role of the type, without the
    // user stored: what the server host makes at a login, for tests whose
    // server is a stand-in that makes none.
    MariaDbSettings accountFor(const std::string& guid, const std::string& password, int type)
    {
        const char* role = type == 1 ? "superuser" : type == 2 ? "administrator" : "operator";
        const std::string user = m_name + "." + guid;
        const std::string account = "'" + escaped(user) + "'@'%'";
        m_admin.Execute("", "CREATE USER IF NOT EXISTS " + account + " IDENTIFIED BY '" + escaped(password) + "'");
        m_admin.Execute("", "GRANT '" + m_name + "_" + role + "' TO " + account);
        m_admin.Execute("", "SET DEFAULT ROLE '" + m_name + "_" + role + "' FOR " + account);
        return as(user, password);
    }

private:
    static std::string escaped(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            if (c == '\'' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    }

    // The roles and accounts of this database go with it: they are the
    // server's, not the database's.
    void dropAccounts()
    {
        std::vector<std::string> drops;
        const std::string sql = "SELECT User, Host FROM mysql.global_priv WHERE LEFT(User, "
            + std::to_string(m_name.size() + 1) + ") IN ('" + m_name + ".', '" + m_name + "_')";
        stowaccess::ResultSet* rs = m_admin.Query("", sql);
        while (rs != nullptr && rs->next()) {
            std::string user;
            std::string host;
            rs->getString("User", user);
            rs->getString("Host", host);
            drops.push_back(host.empty() ? "DROP ROLE IF EXISTS '" + escaped(user) + "'"
                                         : "DROP USER IF EXISTS '" + escaped(user) + "'@'" + escaped(host) + "'");
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        for (const std::string& drop : drops)
            m_admin.Execute("", drop);
    }

    MariaDbSettings m_settings;
    stowaccess::DataAccess m_admin;
    std::string m_name;
    std::string m_preloginPassword;
    bool m_ready = false;
};

// A MariaDB server of one test's own, for tests that stop and restart it:
// started with the schema when made, stopped and its folder removed when
// gone. ready() is false when the start failed.
class PrivateMariaDb {
public:
    explicit PrivateMariaDb(const std::string& name)
        : m_script(sourceDir() + "/testing/mariadb/mariadb-fixture.sh"),
          m_state(workDir() + "/" + name + "-" + std::to_string(getpid()))
    {
        const std::string schema = sourceDir() + "/schema/schema.sql";
        std::filesystem::create_directories(m_state);
        // A start on a machine under heavy load now and then fails before
        // the server answers; the script's own lines say why (log()).
        for (int attempt = 0; attempt < 2 && !m_settings.valid; ++attempt) {
            if (run("start " + m_state + " " + schema) == 0)
                m_settings = mariaDbSettings(m_state + "/mariadb-fixture.ini");
        }
    }
    ~PrivateMariaDb()
    {
        run("stop " + m_state);
        std::error_code ignored;
        std::filesystem::remove_all(m_state, ignored);
    }
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    bool ready() const { return m_settings.valid; }
    // What the fixture script said, for a failure message.
    std::string log() const
    {
        std::ifstream in(m_state + "/fixture.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const MariaDbSettings& settings() const { return m_settings; }
    // Ends the server, waits downSeconds and starts it again on its folder
    // and port; the script's exit status.
    int restart(int downSeconds) { return run("restart " + m_state + " " + std::to_string(downSeconds)); }
    // The two halves of a restart, for tests that act while it is down.
    int halt() { return run("halt " + m_state); }
    int resume() { return run("resume " + m_state); }

private:
    int run(const std::string& arguments) const
    {
        return std::system(("bash " + m_script + " " + arguments + " >>" + m_state + "/fixture.log 2>&1").c_str());
    }

    std::string m_script;
    std::string m_state;
    MariaDbSettings m_settings;
};

}  // namespace testing_support
