// The rows of one SELECT, read whole from the server. Columns are named by
// their name or alias in the select list (letter case ignored). A NULL value
// or an unknown column leaves the out-argument of getString and getInt as it
// was (they answer false); getUInt and getUInt64 give 0 for it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct st_mysql_res;

namespace stowaccess {

class ResultSet {
public:
    // Takes over a stored result.
    explicit ResultSet(st_mysql_res* result);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    uint64_t rowsCount() const;
    // The first call moves to the first row; false once no row is left.
    bool next();

    bool getString(const std::string& column, std::string& out) const;
    bool getInt(const std::string& column, int* out) const;
    unsigned int getUInt(const std::string& column) const;
    uint64_t getUInt64(const std::string& column) const;

private:
    // The current row's value of the column, or false (NULL, unknown, no row).
    bool value(const std::string& column, const char** text, unsigned long* length) const;
    bool find(const std::string& column, unsigned int* index) const;

    st_mysql_res* m_result;
    uint64_t m_rows = 0;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    std::unordered_map<std::string, unsigned int> m_columns;
    std::vector<std::string> m_names;
    // The column after the last one found.
    mutable unsigned int m_next = 0;
};

}  // namespace stowaccess
