/*
 * Collects log texts, secret values and permitted ids, then searches the logs line by line for the
 * secrets and for token-shaped texts that are not permitted. Logs come in through addLog, directly
 * or by way of addLogFolder, and are kept whole in memory. Nothing is searched until findings
 * runs, so the three kinds of input may be added in any order before it. report runs the whole
 * search again.
 */
#include "LogSecrets.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace wardex_testing {

namespace {

// "8-4-4-4-12" upper-case hexadecimal digits at `at`.
bool tokenAt(const std::string& line, size_t at)
{
    static const int kGroups[] = {8, 4, 4, 4, 12};
    size_t position = at;
    for (size_t group = 0; group < 5; ++group) {
        if (group > 0) {
            // A dash is due before every group but the first: for a token at 0 they stand at 8,
            // 13, 18 and 23, and the last digit at 35.
            if (position >= line.size() || line[position] != '-')
                return false;
            ++position;
        }
        for (int digit = 0; digit < kGroups[group]; ++digit, ++position) {
            if (position >= line.size())
                return false;
            const char c = line[position];
            if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F'))
                return false;
        }
    }
    return true;
}

// The first token-shaped text of the line not among ids; empty for none.
std::string unknownToken(const std::string& line, const std::set<std::string>& ids)
{
    // 36 is 32 digits and 4 dashes. Adding to at, rather than subtracting from the unsigned size,
    // keeps a short line from wrapping round.
    for (size_t at = 0; at + 36 <= line.size(); ++at) {
        if (tokenAt(line, at) && ids.count(line.substr(at, 36)) == 0)
            return line.substr(at, 36);
    }
    return std::string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void LogSecrets::addSecret(const std::string& what, const std::string& value)
{
    // An empty text is found in every string, so an empty secret would turn each log line into a
    // finding.
    if (!value.empty())
        m_secrets.push_back({what, value});
}

void LogSecrets::allowId(const std::string& id)
{
    m_ids.insert(id);
}

void LogSecrets::addLog(const std::string& where, const std::string& text)
{
    m_logs.push_back({where, text});
}

int LogSecrets::addLogFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int added = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link is not a regular file here and is
        // skipped.
        if (name.find(".log") == std::string::npos || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        addLog(path, readFile(path));
        ++added;
    }
    closedir(dir);
    return added;
}

std::vector<std::string> LogSecrets::findings() const
{
    std::vector<std::string> found;
    for (const Named& log : m_logs) {
        std::istringstream lines(log.text);
        std::string line;
        while (std::getline(lines, line)) {
            // A line gives one finding per secret in it and at most one for tokens: two secrets
            // and an unknown token make three.
            for (const Named& secret : m_secrets) {
                if (line.find(secret.text) != std::string::npos)
                    found.push_back(secret.name + " in " + log.name + ": " + line);
            }
            if (!unknownToken(line, m_ids).empty())
                found.push_back("a token no record has in " + log.name + ": " + line);
        }
    }
    return found;
}

std::string LogSecrets::report() const
{
    std::string text;
    for (const std::string& finding : findings())
        text += finding + "\n";
    return text;
}

size_t LogSecrets::logBytes() const
{
    size_t bytes = 0;
    for (const Named& log : m_logs)
        bytes += log.text.size();
    return bytes;
}

} // namespace wardex_testing
