// The secrets a run knows (passwords, access keys) sought in the logs and
// outputs its programs wrote, together with any text shaped like the
// session tokens the server hands out (36-character upper-case UUIDs),
// which a test cannot know beforehand. The ids of the records (devices,
// channels, users) have the same shape and may be logged: those the test
// names are let through. A log line never needs a secret or a token.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace wardex_testing {

class LogSecrets {
public:
    // A secret by what it is ("the administrator's password"); an empty
    // value is left out.
    void addSecret(const std::string& what, const std::string& value);
    // A token-shaped id the run knows as a record's, not a secret.
    void allowId(const std::string& id);
    // A log's text by where it came from.
    void addLog(const std::string& where, const std::string& text);
    // Every regular file of folder whose name holds ".log" ("Wardex.log",
    // "stderr.log", a turned-over "Wardex.log.1"); the count added.
    int addLogFolder(const std::string& folder);

    // One finding a line that holds a secret or a token-shaped text:
    // "<what> in <where>: <line>". Empty when the logs are clean.
    std::vector<std::string> findings() const;
    // The findings one a line, for a failure message.
    std::string report() const;
    // The number of logs added and their bytes, to show what was read.
    size_t logCount() const { return m_logs.size(); }
    size_t logBytes() const;

private:
    struct Named {
        std::string name;
        std::string text;
    };
    std::vector<Named> m_secrets;
    std::vector<Named> m_logs;
    std::set<std::string> m_ids;
};

} // namespace wardex_testing
