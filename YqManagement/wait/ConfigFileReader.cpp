#include "ConfigFileReader.h"

#include <StatementCheck.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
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

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isName(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), nameChar);
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string stripped(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string() : trimmedEnd(text.substr(begin));
}

// The session settings the dump tool saves, sets and restores around its
// rows; a file may set nothing else, since the mariadb tool would run it.
bool sessionSetting(const std::string& name)
{
    static const char* const kSettings[] = {"character_set_client", "character_set_results", "collation_connection",
                                            "time_zone",           "unique_checks",         "foreign_key_checks",
                                            "sql_mode",            "sql_notes",             "note_verbosity"};
    const std::string low = lowered(name);
    return std::any_of(std::begin(kSettings), std::end(kSettings), [&](const char* s) { return low == s; });
}

// A value the dump tool gives a setting: a number, a name, or a quoted text
// of letters, digits and the signs of a time zone or a mode list.
bool plainValue(const std::string& value)
{
    if (isName(value))
        return true;
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'')
        return false;
    return std::all_of(value.begin() + 1, value.end() - 1,
                       [](char c) { return nameChar(c) || c == '+' || c == '-' || c == ':' || c == ','; });
}

// One assignment of a SET the dump tool writes: a user variable keeping a
// setting or any plain value, a setting restored from a user variable or
// given a plain value, or NAMES.
bool assignment(const std::string& text)
{
    if (startsWith(text, "NAMES "))
        return isName(stripped(text.substr(6)));
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string left = stripped(text.substr(0, equals));
    const std::string right = stripped(text.substr(equals + 1));
    if (startsWith(left, "@")) {
        if (!isName(left.substr(1)))
            return false;
        return startsWith(right, "@@") ? sessionSetting(right.substr(2)) : plainValue(right);
    }
    if (!sessionSetting(left))
        return false;
    return startsWith(right, "@") ? isName(right.substr(1)) : plainValue(right);
}

bool setStatement(const std::string& text)
{
    if (!startsWith(text, "SET "))
        return false;
    std::string rest = text.substr(4);
    size_t from = 0;
    for (;;) {
        const size_t comma = rest.find(',', from);
        // A comma inside a quoted value (a mode list) is not a separator.
        std::string part = rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        size_t end = comma;
        while (std::count(part.begin(), part.end(), '\'') % 2 == 1 && end != std::string::npos) {
            end = rest.find(',', end + 1);
            part = rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
        if (!assignment(stripped(part)))
            return false;
        if (end == std::string::npos)
            return true;
        from = end + 1;
    }
}

// A comment for the mariadb tool too: "--" then a blank or the line's end.
// A backslash command in it is not read past.
bool commentLine(const std::string& line)
{
    if (!startsWith(line, "--"))
        return false;
    return (line.size() == 2 || line[2] == ' ' || line[2] == '\t') && line.find('\\') == std::string::npos;
}

// What the dump tool writes in a versioned comment, which the mariadb tool
// runs: the sandbox command, its session settings, and the switching of a
// configuration table's keys.
bool versionedComment(const std::string& line)
{
    if (line == "/*M!999999\\- enable the sandbox mode */")
        return true;
    const size_t digits = startsWith(line, "/*!") ? 3 : startsWith(line, "/*M!") ? 4 : std::string::npos;
    if (digits == std::string::npos || !endsWith(line, " */;"))
        return false;
    size_t body = digits;
    while (body < line.size() && std::isdigit(static_cast<unsigned char>(line[body])))
        ++body;
    if (body == digits || body >= line.size() || line[body] != ' ')
        return false;
    const std::string text = stripped(line.substr(body, line.size() - 4 - body));
    if (text.find("*/") != std::string::npos || text.find("/*") != std::string::npos)
        return false;
    for (const char* keys : {" DISABLE KEYS", " ENABLE KEYS"}) {
        if (startsWith(text, "ALTER TABLE `") && endsWith(text, keys)) {
            const std::string name = text.substr(13, text.size() - 13 - std::strlen(keys));
            return name.size() > 1 && name.back() == '`' && sharedata::StatementCheck::knownTable(name.substr(0, name.size() - 1));
        }
    }
    return setStatement(text);
}

// A line of a table's definition as the dump tool writes it: a column or a
// key, nothing that would end, comment out or add a statement for the
// mariadb tool.
bool definitionLine(const std::string& line)
{
    static const char* const kStarts[] = {"  `", "  PRIMARY KEY ", "  UNIQUE KEY ", "  KEY "};
    if (!std::any_of(std::begin(kStarts), std::end(kStarts), [&](const char* start) { return startsWith(line, start); }))
        return false;
    for (const char* forbidden : {";", "/*", "*/", "#", "--", "\\"}) {
        if (line.find(forbidden) != std::string::npos)
            return false;
    }
    return true;
}

// The definition's last line: ") " and table options of plain names.
bool definitionEnd(const std::string& line)
{
    if (!startsWith(line, ") ") || !endsWith(line, ";"))
        return false;
    std::istringstream options(line.substr(2, line.size() - 3));
    std::string option;
    while (options >> option) {
        if (option == "DEFAULT")
            continue;
        const size_t equals = option.find('=');
        if (equals == std::string::npos || !isName(option.substr(0, equals)) || !isName(option.substr(equals + 1)))
            return false;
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
    // Every line read past must be as harmless to the mariadb tool, which
    // would run the file as it stands, as it is to the import.
    if (_block == Block::Create) {
        if (definitionEnd(trimmed)) {
            _block = Block::None;
            return true;
        }
        return definitionLine(trimmed) ? true : fail(Problem::UnknownLine, number);
    }
    if (trimmed.empty())
        return true;
    if (startsWith(trimmed, kCompletion)) {
        _completed = true;
        return true;
    }
    if (commentLine(trimmed) || versionedComment(trimmed))
        return true;
    if (startsWith(trimmed, "SET ") && endsWith(trimmed, ";") && setStatement(trimmed.substr(0, trimmed.size() - 1)))
        return true;
    if (trimmed == "UNLOCK TABLES;")
        return true;
    std::string table;
    if (startsWith(trimmed, "LOCK TABLES ")) {
        if (!namedTable(trimmed, 12, number, &table))
            return false;
        return trimmed == "LOCK TABLES `" + table + "` WRITE;" ? true : fail(Problem::UnknownLine, number);
    }
    if (startsWith(trimmed, "DROP TABLE IF EXISTS ")) {
        if (!namedTable(trimmed, 21, number, &table))
            return false;
        return trimmed == "DROP TABLE IF EXISTS `" + table + "`;" ? true : fail(Problem::UnknownLine, number);
    }
    if (startsWith(trimmed, "CREATE TABLE ")) {
        if (!namedTable(trimmed, 13, number, &table))
            return false;
        if (trimmed != "CREATE TABLE `" + table + "` (")
            return fail(Problem::UnknownLine, number);
        clearTable(table, number);
        _block = Block::Create;
        _blockLine = number;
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
