/*
 * Builds and sends the statements for nodeinfo and nodeelement through one set of templates. The
 * two classes pass in table, columns, key member and row functions; writeRows, deleteKeyed and
 * queryKeyed do the rest. Elements can be reached by their own Guid or by the NodeGuid of given
 * nodes. Without a usable key a delete sends nothing, while a query asks for the whole table.
 * Lists from the queries go back through the release method of the same class.
 */
#include "NodeInfo.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// There is no Id column here, so these inserts skip IdRule and its lock.
const char* const kNodeColumns = "NodeGuid, ParentNodeGuid, ServerGuid, NodeName, NodeType";
// Paired with the record by name: the record holds VenderType first.
const char* const kElementColumns =
    "Guid, UserGuid, NodeGuid, DeviceGuid, ChannelGuid, DisplayName, StreamType, DeviceType, VenderType";

void appendNode(std::string& sql, const T_NodeParam& n)
{
    dao::Values(sql).text(n.NodeGuid).text(n.ParentNodeGuid).text(n.ServerGuid).text(n.NodeName).number(n.NodeType);
}

void appendElement(std::string& sql, const T_NodeElementParam& e)
{
    // Follows kElementColumns by position, DeviceType before VenderType. Both are numbers, so the
    // server would not notice a swap.
    dao::Values(sql)
        .text(e.Guid)
        .text(e.UserGuid)
        .text(e.NodeGuid)
        .text(e.DeviceGuid)
        .text(e.ChannelGuid)
        .text(e.DisplayName)
        .number(e.StreamType)
        .number(e.DeviceType)
        .number(e.VenderType);
}

// Carries the key member as data, so one filter serves node and element records alike.
template <class Record>
struct HasKey {
    std::string Record::*key;
    bool operator()(const Record& r) const { return !(r.*key).empty(); }
};

// One term per record with a non-empty key, OR-joined.
template <class Record>
std::string keyTerms(const char* column, const Record* records, int count, std::string Record::*key)
{
    return dao::orTerms(column, records, count, key, HasKey<Record>{key});
}

// Writes of every record: -1 and nothing sent without records.
template <class Record, class AppendRow>
int writeRows(stowaccess::DataAccess* access, const std::string& db, bool replace, const char* table,
              const char* columns, const Record* records, int count, AppendRow appendRow)
{
    if (records == nullptr || count < 1)
        return -1;
    // All records go into one statement. Unlike the map calls there is no state filter, so the
    // caller passes just the rows to be written.
    std::string sql = dao::rowsStatement(replace ? "replace into" : "insert into", table, columns, records, count, appendRow);
    // replace into deletes a row with the same unique key and inserts the new one, so columns
    // outside the list fall back to their defaults; a record not yet stored is simply added.
    return dao::writeResult(replace ? access->Execute(db, sql) : access->Insert(db, sql));
}

template <class Record>
int deleteKeyed(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* column,
                const Record* records, int count, std::string Record::*key)
{
    if (records == nullptr || count < 1)
        return -1;
    // Keys a, empty and b give two terms, for a and b. With all keys empty nothing is sent, so
    // missing keys cannot turn into a delete of the whole table.
    std::string terms = keyTerms(column, records, count, key);
    if (terms.empty())
        return -1;
    return access->Execute(db, std::string("delete from ") + table + " where " + terms);
}

// The query of the keyed rows, every row when no record gives a key; null
// and nothing sent for a count above 0 without an array.
template <class List, class Record, class Key, class Fill>
List* queryKeyed(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* columns,
                 const char* orderBy, const char* column, const Key* records, int count, std::string Key::*key,
                 Fill fill)
{
    // A count of 0 or less passes with or without an array and asks for every row.
    if (records == nullptr && count > 0)
        return nullptr;
    std::string sql = std::string("select ") + columns + " from " + table;
    // Empty keys among others are skipped; the where clause drops out when none is left. Keys a
    // and b fetch the rows of those two, a single empty key fetches all.
    std::string terms = count > 0 ? keyTerms(column, records, count, key) : std::string();
    if (!terms.empty())
        sql += " where " + terms;
    sql += std::string(" order by ") + orderBy;
    // EmptyList asks for a list of count 0 when no row matches, so callers can tell that from a
    // null.
    return dao::queryList<List, Record>(access, db, sql, fill, dao::NoRow::EmptyList);
}

}  // namespace

// ---- nodeinfo ----

NodeInfo::NodeInfo(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int NodeInfo::InsertNodeInfoImp(const T_NodeParam* records, int count)
{
    return writeRows(m_access, m_dbName, false, "nodeinfo", kNodeColumns, records, count, appendNode);
}

int NodeInfo::UpdateNodeInfoImp(const T_NodeParam* records, int count)
{
    return writeRows(m_access, m_dbName, true, "nodeinfo", kNodeColumns, records, count, appendNode);
}

int NodeInfo::DeleteNodeInfoImp(const T_NodeParam* records, int count)
{
    // Sends its delete to nodeinfo alone; the elements of the nodes are deleted by the
    // NodeElementParam call that takes the same records.
    return deleteKeyed(m_access, m_dbName, "nodeinfo", "NodeGuid", records, count, &T_NodeParam::NodeGuid);
}

T_NodeParamList* NodeInfo::QueryNodeInfoImp(const T_NodeParam* records, int count)
{
    return queryKeyed<T_NodeParamList, T_NodeParam>(m_access, m_dbName, "nodeinfo", kNodeColumns, "NodeName",
                                                    "NodeGuid", records, count, &T_NodeParam::NodeGuid, SetValue);
}

void NodeInfo::ReleaseNodeInfo(T_NodeParamList* list)
{
    dao::releaseList(list);
}

int NodeInfo::SetValue(stowaccess::ResultSet* rs, T_NodeParam* n)
{
    rs->getString("NodeGuid", n->NodeGuid);
    rs->getString("ParentNodeGuid", n->ParentNodeGuid);
    rs->getString("ServerGuid", n->ServerGuid);
    rs->getString("NodeName", n->NodeName);
    rs->getInt("NodeType", &n->NodeType);
    return 0;
}

// ---- nodeelement ----

NodeElementParam::NodeElementParam(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int NodeElementParam::InsertNodeElementImp(const T_NodeElementParam* records, int count)
{
    return writeRows(m_access, m_dbName, false, "nodeelement", kElementColumns, records, count, appendElement);
}

int NodeElementParam::UpdateNodeElementImp(const T_NodeElementParam* records, int count)
{
    return writeRows(m_access, m_dbName, true, "nodeelement", kElementColumns, records, count, appendElement);
}

int NodeElementParam::DeleteNodeElementImp(const T_NodeParam* nodes, int count)
{
    // The nodes' NodeGuid is the key here, so each node loses all its elements, whatever their own
    // Guid.
    return deleteKeyed(m_access, m_dbName, "nodeelement", "NodeGuid", nodes, count, &T_NodeParam::NodeGuid);
}

int NodeElementParam::DeleteNodeElementImp(const T_NodeElementParam* records, int count)
{
    return deleteKeyed(m_access, m_dbName, "nodeelement", "Guid", records, count, &T_NodeElementParam::Guid);
}

T_NodeElementList* NodeElementParam::QueryNodeElementImp(const T_NodeParam* nodes, int count)
{
    // With count 0 this gives the elements of every node, not an empty list.
    return queryKeyed<T_NodeElementList, T_NodeElementParam>(m_access, m_dbName, "nodeelement", kElementColumns,
                                                             "DisplayName", "NodeGuid", nodes, count,
                                                             &T_NodeParam::NodeGuid, SetValue);
}

T_NodeElementList* NodeElementParam::QueryNodeElementImp(const T_NodeElementParam* records, int count)
{
    return queryKeyed<T_NodeElementList, T_NodeElementParam>(m_access, m_dbName, "nodeelement", kElementColumns,
                                                             "DisplayName", "Guid", records, count,
                                                             &T_NodeElementParam::Guid, SetValue);
}

void NodeElementParam::ReleaseNodeElementList(T_NodeElementList* list)
{
    dao::releaseList(list);
}

int NodeElementParam::SetValue(stowaccess::ResultSet* rs, T_NodeElementParam* e)
{
    // Values are looked up by name, so each name has to stand in kElementColumns, but the order is
    // free.
    rs->getString("Guid", e->Guid);
    rs->getString("UserGuid", e->UserGuid);
    rs->getString("NodeGuid", e->NodeGuid);
    rs->getString("DeviceGuid", e->DeviceGuid);
    rs->getString("ChannelGuid", e->ChannelGuid);
    rs->getString("DisplayName", e->DisplayName);
    rs->getInt("StreamType", &e->StreamType);
    rs->getInt("DeviceType", &e->DeviceType);
    rs->getInt("VenderType", &e->VenderType);
    return 0;
}

}  // namespace stowbase
