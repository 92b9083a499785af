// Table objects of the node tree: the named nodes (nodeinfo, NodeInfo) and
// the device channels placed under them (nodeelement, NodeElementParam).
// Every call takes all records of its array; deleting a node touches neither
// its elements nor its child nodes. Queries answer every row when no record
// gives a key, and a list of count 0 when nothing matches.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class NodeInfo {
public:
    NodeInfo(stowaccess::DataAccess* access, std::string dbName);

    int InsertNodeInfoImp(const T_NodeParam* records, int count);
    int UpdateNodeInfoImp(const T_NodeParam* records, int count);
    // By NodeGuid; -1 and nothing sent when no record holds one.
    int DeleteNodeInfoImp(const T_NodeParam* records, int count);
    // By NodeGuid, ordered by NodeName.
    T_NodeParamList* QueryNodeInfoImp(const T_NodeParam* records, int count);
    void ReleaseNodeInfo(T_NodeParamList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_NodeParam* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

class NodeElementParam {
public:
    NodeElementParam(stowaccess::DataAccess* access, std::string dbName);

    int InsertNodeElementImp(const T_NodeElementParam* records, int count);
    int UpdateNodeElementImp(const T_NodeElementParam* records, int count);
    // Every element of the given nodes.
    int DeleteNodeElementImp(const T_NodeParam* nodes, int count);
    // The given elements, by Guid.
    int DeleteNodeElementImp(const T_NodeElementParam* records, int count);
    // Ordered by DisplayName.
    T_NodeElementList* QueryNodeElementImp(const T_NodeParam* nodes, int count);
    T_NodeElementList* QueryNodeElementImp(const T_NodeElementParam* records, int count);
    void ReleaseNodeElementList(T_NodeElementList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_NodeElementParam* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
