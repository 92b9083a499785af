// Test support for the private MariaDB server of the "mariadb" ctest fixture:
// its settings, and scratch databases that hold the schema, one per test, so
// that tests running side by side never see each other's rows.
#pragma once

#include "TestPaths.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <unistd.h>

#include <atomic>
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
    settings.valid = true;
    return settings;
}

// The statements of the schema file, comments left out.
inline std::vector<std::string> schemaStatements(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> statements;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.rfind("--", 0) == 0 || line.empty())
            continue;
        current += line + "\n";
        if (!line.empty() && line.back() == ';') {
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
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
        if (statements.empty())
            return;
        for (const std::string& statement : statements) {
            if (m_admin.Execute(m_name, statement) < 0)
                return;
        }
        m_ready = true;
    }
    ~ScratchDatabase()
    {
        if (m_settings.valid)
            m_admin.Execute("", "DROP DATABASE IF EXISTS " + m_name);
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool ready() const { return m_ready; }
    const std::string& name() const { return m_name; }
    const MariaDbSettings& settings() const { return m_settings; }
    // A connection of the test's own for checking rows behind the code's back.
    stowaccess::DataAccess& admin() { return m_admin; }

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

private:
    MariaDbSettings m_settings;
    stowaccess::DataAccess m_admin;
    std::string m_name;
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
