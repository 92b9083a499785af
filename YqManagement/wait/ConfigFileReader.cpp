#include "ConfigFileReader.h"

#include <StatementCheck.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

constexpr const char* kCompletion = "-- Dump completed";
constexpr size_t kMaxTableName = 64;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The line without the blanks the tool leaves at some line ends.
std::string trimmedEnd(const std::string& line)
{
    size_t end = line.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const char* text, size_t size)
{
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size) {
        unsigned char lead = byte[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i <= extra)
            return false;
        if (byte[i + 1] < low || byte[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k) {
            if (byte[i + k] < 0x80 || byte[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

bool ConfigFileReader::read(const std::string& text)
{
    std::istringstream in(text);
    return read(in);
}

bool ConfigFileReader::read(std::istream& in)
{
    const size_t maxLine = _maxLine;
    *this = ConfigFileReader();
    _maxLine = maxLine;
    std::string line;
    int number = 0;
    bool anything = false;
    while (std::getline(in, line)) {
        ++number;
        const size_t end = in.eof() ? 0 : 1;
        if (line.size() + end > _maxLine)
            return fail(Problem::LineTooLong, number);
        if (!validUtf8(line.data(), line.size()))
            return fail(Problem::NotUtf8, number);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        anything = anything || line.find_first_not_of(" \t\r") != std::string::npos;
        if (!readLine(line, number))
            return false;
    }
    if (!anything)
        return fail(Problem::Empty, 0);
    if (_block != Block::None)
        return fail(Problem::Unfinished, _blockLine);
    if (!_completed)
        return fail(Problem::NoCompletionLine, 0);
    return true;
}

bool ConfigFileReader::readLine(const std::string& line, int number)
{
    const std::string trimmed = trimmedEnd(line);
    if (_completed)
        return trimmed.empty() ? true : fail(Problem::TextAfterCompletion, number);
    if (_block == Block::Insert) {
        if (!startsWith(trimmed, "("))
            return fail(Problem::Unfinished, _blockLine);
        std::string& statement = _statements.back();
        if (statement.size() + 1 + trimmed.size() > maxStatement())
            return fail(Problem::StatementTooLong, _blockLine);
        statement += '\n';
        statement += trimmed;
        if (endsWith(trimmed, ";"))
            _block = Block::None;
        return true;
    }
    if (_block == Block::Create) {
        if (endsWith(trimmed, ";"))
            _block = Block::None;
        return true;
    }
    if (trimmed.empty())
        return true;
    if (startsWith(trimmed, kCompletion)) {
        _completed = true;
        return true;
    }
    if (startsWith(trimmed, "--"))
        return true;
    if ((startsWith(trimmed, "/*!") || startsWith(trimmed, "/*M!")) && (endsWith(trimmed, "*/;") || endsWith(trimmed, "*/")))
        return true;
    if ((startsWith(trimmed, "LOCK TABLES ") || startsWith(trimmed, "SET ")) && endsWith(trimmed, ";"))
        return true;
    if (trimmed == "UNLOCK TABLES;")
        return true;
    std::string table;
    if (startsWith(trimmed, "DROP TABLE IF EXISTS ")) {
        if (!namedTable(trimmed, 21, number, &table))
            return false;
        return trimmed == "DROP TABLE IF EXISTS `" + table + "`;" ? true : fail(Problem::UnknownLine, number);
    }
    if (startsWith(trimmed, "CREATE TABLE ")) {
        if (!namedTable(trimmed, 13, number, &table))
            return false;
        clearTable(table, number);
        if (!endsWith(trimmed, ";")) {
            _block = Block::Create;
            _blockLine = number;
        }
        return true;
    }
    if (startsWith(trimmed, "INSERT INTO ")) {
        if (!namedTable(trimmed, 12, number, &table))
            return false;
        clearTable(table, number);
        _statements.push_back(trimmed);
        _lines.push_back(number);
        if (!endsWith(trimmed, ";")) {
            _block = Block::Insert;
            _blockLine = number;
        }
        return true;
    }
    return fail(Problem::UnknownLine, number);
}

// The back-quoted name at from must be a table of the configuration.
bool ConfigFileReader::namedTable(const std::string& line, size_t from, int number, std::string* table)
{
    size_t close = from < line.size() && line[from] == '`' ? line.find('`', from + 1) : std::string::npos;
    if (close == std::string::npos || close == from + 1 || close - from - 1 > kMaxTableName)
        return fail(Problem::UnknownLine, number);
    std::string name = line.substr(from + 1, close - from - 1);
    for (char c : name) {
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '_')
            return fail(Problem::UnknownLine, number);
    }
    if (!sharedata::StatementCheck::knownTable(name))
        return fail(Problem::UnknownTable, number, name);
    if (table != nullptr)
        *table = name;
    return true;
}

void ConfigFileReader::clearTable(const std::string& table, int line)
{
    if (std::find(_cleared.begin(), _cleared.end(), table) != _cleared.end())
        return;
    _cleared.push_back(table);
    _statements.push_back("DELETE FROM `" + table + "`");
    _lines.push_back(line);
}

bool ConfigFileReader::fail(Problem problem, int line, const std::string& table)
{
    _problem = problem;
    _problemLine = line;
    _problemTable = table;
    _statements.clear();
    _lines.clear();
    return false;
}
