// Shapes every table object shares: how a connection answer becomes a result,
// how records become multi-row VALUES or OR-joined key terms, how a SELECT
// becomes a list, a single record or a yes/no, and how lists and records are
// released.
#pragma once

#include "IdRule.h"
#include "SqlText.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace stowbase {
namespace dao {

// Inserts, one-record updates and replaces: 0 on success, else the layer's value.
inline int writeResult(int64_t layerValue)
{
    int value = static_cast<int>(layerValue);
    return value > 0 ? 0 : value;
}

// The comma-separated values of one row, written straight into a statement.
class Values {
public:
    explicit Values(std::string& out) : m_out(out) {}
    Values& text(const std::string& value)
    {
        separate();
        SqlText::appendLiteral(m_out, value);
        return *this;
    }
    template <class Number>
    Values& number(Number value)
    {
        separate();
        SqlText::appendNumber(m_out, value);
        return *this;
    }

private:
    void separate()
    {
        if (m_started)
            m_out += ", ";
        m_started = true;
    }

    std::string& m_out;
    bool m_started = false;
};

// The "A = 'x', B = 2" of an UPDATE, written straight into the statement.
class Assignments {
public:
    explicit Assignments(std::string& out) : m_out(out) {}
    Assignments& text(const char* column, const std::string& value)
    {
        separate(column);
        SqlText::appendLiteral(m_out, value);
        return *this;
    }
    template <class Number>
    Assignments& number(const char* column, Number value)
    {
        separate(column);
        SqlText::appendNumber(m_out, value);
        return *this;
    }
    // The decimal text as a string literal.
    Assignments& quoted(const char* column, int value)
    {
        separate(column);
        m_out += SqlText::quoted(value);
        return *this;
    }

private:
    void separate(const char* column)
    {
        if (m_started)
            m_out += ", ";
        m_out += column;
        m_out += " = ";
        m_started = true;
    }

    std::string& m_out;
    bool m_started = false;
};

// "column = 'value'"
inline std::string term(const char* column, const std::string& value)
{
    std::string out = std::string(column) + " = ";
    SqlText::appendLiteral(out, value);
    return out;
}

// " where column = 'value'", or "" for an empty value (every row).
inline std::string whereIfKey(const char* column, const std::string& value)
{
    return value.empty() ? std::string() : " where " + term(column, value);
}

struct Always {
    template <class Record>
    bool operator()(const Record&) const
    {
        return true;
    }
};

// Appends "(row),(row)...;" to a statement ending in "values " for the
// records that keep() takes, in array order, and answers how many rows it
// wrote (nothing is appended for none). With an Id base, each row closes with
// the next Id after it (base + 1, base + 2, ...); skipped records take none.
template <class Record, class AppendRow, class Keep = Always>
int appendRows(std::string& sql, const Record* records, int count, AppendRow appendRow,
               std::optional<int> idBase = std::nullopt, Keep keep = Keep())
{
    int id = idBase.value_or(0);
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        if (!keep(records[i]))
            continue;
        size_t start = sql.size();
        sql += rows == 0 ? "(" : ",(";
        appendRow(sql, records[i]);
        if (idBase) {
            sql += ", ";
            SqlText::appendNumber(sql, ++id);
        }
        sql += ")";
        // Rows of one batch are alike in size: one allocation for the rest.
        if (rows++ == 0)
            sql.reserve(sql.size() + (sql.size() - start + 8) * static_cast<size_t>(count - i - 1) + 64);
    }
    if (rows > 0)
        sql += ";";
    return rows;
}

// "column = 'key' or column = 'key' ..." over the records that keep() takes,
// in array order; "" when it takes none.
template <class Record, class Keep = Always>
std::string orTerms(const char* column, const Record* records, int count, std::string Record::*key, Keep keep = Keep())
{
    std::string terms;
    for (int i = 0; i < count; ++i) {
        if (!keep(records[i]))
            continue;
        if (!terms.empty())
            terms += " or ";
        terms += column;
        terms += " = ";
        SqlText::appendLiteral(terms, records[i].*key);
    }
    return terms;
}

// "<head> <table> (<columns>) values (row),(row)...;" of every record.
template <class Record, class AppendRow>
std::string rowsStatement(const char* head, const char* table, const char* columns, const Record* records, int count,
                          AppendRow appendRow)
{
    std::string sql = std::string(head) + " " + table + " (" + columns + ") values ";
    appendRows(sql, records, count, appendRow);
    return sql;
}

// The multi-row insert of a numbered table: the records that keep() takes,
// each with the next Id by the Id rule. With none of them only the Id query
// is sent and noRowResult comes back.
template <class Record, class AppendRow, class Keep = Always>
int insertNumbered(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* columns,
                   const Record* records, int count, AppendRow appendRow, int noRowResult = -1, Keep keep = Keep())
{
    int rows = 0;
    for (int i = 0; i < count; ++i)
        rows += keep(records[i]) ? 1 : 0;
    if (rows == 0) {
        IdRule::readBase(access, db, table);
        return noRowResult;
    }
    auto build = [&](int base) {
        std::string sql = std::string("insert into ") + table + " (" + columns + ", Id) values ";
        appendRows(sql, records, count, appendRow, base, keep);
        return sql;
    };
    return writeResult(IdRule::insertNumbered(access, db, table, rows, build));
}

// " on duplicate key update C = values(C), ..." for every column of the
// comma-separated list but the key columns.
inline std::string updateOnDuplicate(const std::string& columns, std::initializer_list<const char*> keys)
{
    std::string clause = " on duplicate key update ";
    bool first = true;
    size_t start = 0;
    while (start < columns.size()) {
        size_t end = columns.find(',', start);
        if (end == std::string::npos)
            end = columns.size();
        std::string column = columns.substr(start, end - start);
        column.erase(0, column.find_first_not_of(' '));
        start = end + 1;
        bool key = false;
        for (const char* k : keys)
            key = key || column == k;
        if (key || column.empty())
            continue;
        clause += first ? "" : ", ";
        clause += column + " = values(" + column + ")";
        first = false;
    }
    return clause;
}

// The batch replace of a table whose rows are numbered: a row whose key
// exists keeps its Id and takes the new values, a new row takes the next Id
// by the Id rule, so saving the same rows again uses up no Id. Rows are the
// records that keep() takes; none gives noRowResult and sends nothing.
template <class Record, class AppendRow, class Keep = Always>
int replaceNumbered(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* columns,
                    std::initializer_list<const char*> keys, const Record* records, int count, AppendRow appendRow,
                    int noRowResult, Keep keep = Keep())
{
    int rows = 0;
    for (int i = 0; i < count; ++i)
        rows += keep(records[i]) ? 1 : 0;
    if (rows == 0)
        return noRowResult;
    const std::string onDuplicate = updateOnDuplicate(columns, keys);
    auto build = [&](int base) {
        std::string sql = std::string("insert into ") + table + " (" + columns + ", Id) values ";
        appendRows(sql, records, count, appendRow, base, keep);
        sql.pop_back();
        return sql + onDuplicate + ";";
    };
    return writeResult(IdRule::insertNumbered(access, db, table, rows, build));
}

// Deletes the rows whose key column equals the key of any record, in one
// statement; -1 and nothing sent without records.
template <class Record>
int deleteByKey(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* column,
                const Record* records, int count, std::string Record::*key)
{
    if (records == nullptr || count < 1)
        return -1;
    return access->Execute(db, std::string("delete from ") + table + " where " + orTerms(column, records, count, key));
}

// What a query that succeeds without a row gives.
enum class NoRow { Null, EmptyList, Defaults };

// A new list of one record per row; null when the query failed, and for no
// row as noRow says (null, or a list of count 0 and a null array).
template <class List, class Record, class Fill>
List* queryList(stowaccess::DataAccess* access, const std::string& db, const std::string& sql, Fill fill,
                NoRow noRow = NoRow::Null)
{
    stowaccess::ResultSet* rs = access->Query(db, sql);
    if (rs == nullptr)
        return nullptr;
    int count = static_cast<int>(rs->rowsCount());
    if (count <= 0) {
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return noRow == NoRow::Null ? nullptr : new List;
    }
    List* list = new List;
    list->count = count;
    list->items = new Record[count];
    for (int i = 0; i < count && rs->next(); ++i)
        fill(rs, &list->items[i]);
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return list;
}

// A new record filled from the first row; null when the query failed, and
// for no row as noRow says (null, or a record holding the defaults).
template <class Record, class Fill>
Record* querySingle(stowaccess::DataAccess* access, const std::string& db, const std::string& sql, Fill fill,
                    NoRow noRow = NoRow::Defaults)
{
    stowaccess::ResultSet* rs = access->Query(db, sql);
    if (rs == nullptr)
        return nullptr;
    if (rs->rowsCount() == 0 && noRow == NoRow::Null) {
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return nullptr;
    }
    Record* record = new Record;
    if (rs->rowsCount() != 0 && rs->next())
        fill(rs, record);
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return record;
}

inline bool queryExists(stowaccess::DataAccess* access, const std::string& db, const std::string& sql)
{
    stowaccess::ResultSet* rs = access->Query(db, sql);
    if (rs == nullptr)
        return false;
    bool found = static_cast<int>(rs->rowsCount()) > 0;
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return found;
}

template <class List>
void releaseList(List* list)
{
    if (list == nullptr)
        return;
    delete[] list->items;
    delete list;
}

template <class Record>
void releaseRecord(Record* record)
{
    delete record;
}

}  // namespace dao
}  // namespace stowbase
