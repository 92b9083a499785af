/*
 * Gives typed access to the rows of a stored result, which it owns and frees. next moves to a row,
 * value finds a column's text in it, and the getters copy or parse that text. The text pointers
 * belong to the result, so they must not outlive it. Even the const getters move m_next, so
 * threads must not read one set at the same time.
 */
#include "Stowaccess/ResultSet.h"

#include <mariadb/mysql.h>

#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace stowaccess {

namespace {

std::string lowered(const std::string& text)
{
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127 have
    // where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whole-text decimal parse; false for anything else.
bool parseSigned(const char* text, unsigned long length, long long* out)
{
    // What a server sends for a number: digits, perhaps after a minus.
    if (length > 0 && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        long long value = 0;
        // from_chars needs no terminated copy and stops at the first character that does not fit:
        // "5x" gives 5, while a lone "-" is an error.
        auto parsed = std::from_chars(text, text + length, value);
        if (parsed.ec != std::errc())
            return false;
        *out = value;
        return true;
    }
    // Text starting otherwise takes the slower way: strtoll skips leading blanks and a plus, so "
    // 3" gives 3 and "+4" gives 4. Empty text or text without a number leaves end at the start and
    // fails.
    std::string copy(text, length);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(copy.c_str(), &end, 10);
    if (end == copy.c_str() || errno != 0)
        return false;
    *out = value;
    return true;
}

uint64_t parseUnsigned(const char* text, unsigned long length)
{
    std::string copy(text, length);
    const char* start = copy.c_str();
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    // strtoull would accept the minus and wrap around, turning "-7" into 18446744073709551609;
    // negative values read as 0 instead.
    if (*start == '-')
        return 0;
    errno = 0;
    unsigned long long value = std::strtoull(start, nullptr, 10);
    // Too large a number is held at the maximum; text without digits sets no error and gives 0.
    if (errno != 0)
        return UINT64_MAX;
    return value;
}

}  // namespace

ResultSet::ResultSet(st_mysql_res* result) : m_result(result)
{
    // The result must not be null; DataAccess::Query checks that before it builds the set.
    m_rows = mysql_num_rows(m_result);
    unsigned int count = mysql_num_fields(m_result);
    MYSQL_FIELD* fields = mysql_fetch_fields(m_result);
    // Each column by its name as the server gives it, which is how callers
    // name it, and lowered for any other letter case: the first look-up
    // finds it without lowering anything.
    for (unsigned int i = 0; i < count; ++i) {
        m_names.emplace_back(fields[i].name);
        // emplace keeps an existing entry, so of two columns with the same name the map holds the
        // first.
        m_columns.emplace(fields[i].name, i);
        m_columns.emplace(lowered(fields[i].name), i);
    }
}

ResultSet::~ResultSet()
{
    mysql_free_result(m_result);
}

uint64_t ResultSet::rowsCount() const
{
    return m_rows;
}

bool ResultSet::next()
{
    m_row = mysql_fetch_row(m_result);
    // The lengths belong to the row just fetched, so they are fetched anew after each one. Past
    // the last row both pointers are null and the getters find no value.
    m_lengths = m_row != nullptr ? mysql_fetch_lengths(m_result) : nullptr;
    return m_row != nullptr;
}

bool ResultSet::value(const std::string& column, const char** text, unsigned long* length) const
{
    if (m_row == nullptr)
        return false;
    unsigned int index = 0;
    if (!find(column, &index) || m_row[index] == nullptr)
        return false;
    *text = m_row[index];
    *length = m_lengths[index];
    return true;
}

bool ResultSet::find(const std::string& column, unsigned int* index) const
{
    // Rows are mostly read column after column in the select list's order:
    // the one after the last found is tried first.
    if (m_next < m_names.size() && m_names[m_next] == column) {
        *index = m_next++;
        return true;
    }
    // Also taken at the start of each further row: after the last of three columns m_next is 3,
    // the first column is found here, and m_next becomes 1 again.
    auto found = m_columns.find(column);
    if (found == m_columns.end())
        found = m_columns.find(lowered(column));
    if (found == m_columns.end())
        return false;
    *index = found->second;
    m_next = found->second + 1;
    return true;
}

bool ResultSet::getString(const std::string& column, std::string& out) const
{
    const char* text = nullptr;
    unsigned long length = 0;
    if (!value(column, &text, &length))
        return false;
    out.assign(text, length);
    return true;
}

bool ResultSet::getInt(const std::string& column, int* out) const
{
    const char* text = nullptr;
    unsigned long length = 0;
    long long number = 0;
    if (out == nullptr || !value(column, &text, &length) || !parseSigned(text, length, &number))
        return false;
    // 4294967295 parses as a long long but does not fit an int: the answer is false and *out stays
    // as it was.
    if (number < INT_MIN || number > INT_MAX)
        return false;
    *out = static_cast<int>(number);
    return true;
}

unsigned int ResultSet::getUInt(const std::string& column) const
{
    uint64_t number = getUInt64(column);
    // Held at the maximum instead of cut off: 5000000000 reads as 4294967295, not as 705032704.
    return number > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(number);
}

uint64_t ResultSet::getUInt64(const std::string& column) const
{
    const char* text = nullptr;
    unsigned long length = 0;
    if (!value(column, &text, &length))
        return 0;
    return parseUnsigned(text, length);
}

}  // namespace stowaccess
