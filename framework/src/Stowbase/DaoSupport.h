// Shapes every table object shares: how a connection answer becomes a result,
// how a SELECT becomes a list, a single record or a yes/no, and how lists and
// records are released.
#pragma once

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <cstdint>
#include <string>

namespace stowbase {
namespace dao {

// Inserts, one-record updates and replaces: 0 on success, else the layer's value.
inline int writeResult(int64_t layerValue)
{
    int value = static_cast<int>(layerValue);
    return value > 0 ? 0 : value;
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
