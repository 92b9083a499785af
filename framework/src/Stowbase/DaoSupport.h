// Shapes every table object shares: how a connection answer becomes a result,
// how records become multi-row VALUES or an OR-joined delete, how a SELECT
// becomes a list, a single record or a yes/no, and how lists and records are
// released.
#pragma once

#include "SqlText.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <cstdint>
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

// Appends "(row),(row)...;" to a statement ending in "values ". With an Id
// base, each row closes with the next Id after it (base + 1, base + 2, ...).
template <class Record, class AppendRow>
void appendRows(std::string& sql, const Record* records, int count, AppendRow appendRow,
                std::optional<int> idBase = std::nullopt)
{
    int id = idBase.value_or(0);
    for (int i = 0; i < count; ++i) {
        sql += i == 0 ? "(" : ",(";
        appendRow(sql, records[i]);
        if (idBase)
            sql += ", " + Itostr(++id);
        sql += ")";
    }
    sql += ";";
}

// Deletes the rows whose key column equals the key of any record, in one
// statement; -1 and nothing sent without records.
template <class Record>
int deleteByKey(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* column,
                const Record* records, int count, std::string Record::*key)
{
    if (records == nullptr || count < 1)
        return -1;
    std::string sql = std::string("delete from ") + table + " where ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += " or ";
        sql += std::string(column) + " = " + SqlText::literal(records[i].*key);
    }
    return static_cast<int>(access->Execute(db, sql));
}

// A new list of one record per row, or null when the query failed or found
// no row.
template <class List, class Record, class Fill>
List* queryList(stowaccess::DataAccess* access, const std::string& db, const std::string& sql, Fill fill)
{
    stowaccess::ResultSet* rs = access->Query(db, sql);
    if (rs == nullptr)
        return nullptr;
    int count = static_cast<int>(rs->rowsCount());
    if (count <= 0) {
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return nullptr;
    }
    List* list = new List;
    list->count = count;
    list->items = new Record[count];
    for (int i = 0; i < count; ++i) {
        rs->next();
        fill(rs, &list->items[i]);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return list;
}

// A new record filled from the first row, holding the defaults when no row
// matched; null when the query failed.
template <class Record, class Fill>
Record* querySingle(stowaccess::DataAccess* access, const std::string& db, const std::string& sql, Fill fill)
{
    stowaccess::ResultSet* rs = access->Query(db, sql);
    if (rs == nullptr)
        return nullptr;
    Record* record = new Record;
    if (rs->rowsCount() != 0) {
        rs->next();
        fill(rs, record);
    }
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
