// A node of the client's device tree (root, servers, devices, channels) or
// view-group tree (root, view groups, groups, views, view items), holding
// its own copy of one record of its type. Nodes are handed across the GUI as
// raw pointers, so a node lives until it is released explicitly; nodes that
// leave a shared tree while the client is logged in are kept until the
// client's data are cleaned up.
#pragma once

#include <qd/QdEnums.h>
#include <qd/QdRecords.h>
#include <sharedata/SharedataExport.h>

#include <cstdint>
#include <string>
#include <vector>

class SHAREDATA_EXPORT CTreeNodeInfo {
public:
    // A node of type (TreeNodeType) with its own copy of record when count
    // is 1; no record for (type, null, 0). Null for a type without a record
    // kind, or count 1 with a null record. Pointers inside the record are
    // not kept (children are nodes), but a view item's carousel entries,
    // which are copied.
    static CTreeNodeInfo* CreateNode(int type, const void* record, int count);
    // Frees the node and its subtree, taking it out of its tree first.
    static void ReleaseTreeNode(CTreeNodeInfo* node);
    // A deep copy of the node and its subtree, without a parent.
    static CTreeNodeInfo* CopyTreeNode(const CTreeNodeInfo* node);
    static int SetNodeStatus(CTreeNodeInfo* node, int status);
    // The nodes of type below root (root included) whose name holds filter
    // (UTF-8; case folded for ASCII; null or empty: all), in tree order,
    // leaving out deleted nodes and what lies below them.
    static std::vector<CTreeNodeInfo*> DeviceTreeToDeviceList(CTreeNodeInfo* root, const char* filter, int type);
    static std::vector<CTreeNodeInfo*> ViewTreeToViewList(CTreeNodeInfo* root, const char* filter, int type);
    // Frees the nodes taken out of shared trees (the client's log-out).
    static void ReleaseRetiredNodes();

    ~CTreeNodeInfo();
    CTreeNodeInfo(const CTreeNodeInfo&) = delete;
    CTreeNodeInfo& operator=(const CTreeNodeInfo&) = delete;

    int GetTreeNodeType() const { return m_type; }
    int GetNodeStatus() const { return m_status; }
    CTreeNodeInfo* GetParentNode() const { return m_parent; }
    std::vector<CTreeNodeInfo*> GetChildrenNode() const { return m_children; }
    int GetChildrenCount() const { return static_cast<int>(m_children.size()); }
    // The record's GUID (its first field), or "" without a record.
    const char* GetGuid() const;

    // The node's record when it is of that kind, writable in place; null
    // otherwise.
    __tagQdServerInfo* GetServerInfo();
    __tagQdDeviceParam* GetDeviceParam();
    __tagQdChannelParam* GetChannelParam();
    __tagQdViewGroupInfo* GetViewGroupInfo();
    QD_GROUP_RECORD* GetGroupInfo();
    QD_VIEW_RECORD* GetViewInfo();
    // View items and the cell contents shown as items of their own (web
    // page, picture, carousel, hot spot).
    QD_VIEW_ITEM_RECORD* GetViewItem();
    __tagQdEMapInfo* GetEMapInfo();
    // The view-group type (1 shared, 3 private) of the view group the node
    // belongs to; -1 outside a view group.
    int GetNodeViewGroupType() const;

    // Append child as the last child (taking it from its old parent).
    bool InsertChildNode(CTreeNodeInfo* child);
    bool AddChildNode(CTreeNodeInfo* child);
    // Detaches child; false when it is not a child of this node.
    bool RemoveChildNode(CTreeNodeInfo* child);
    CTreeNodeInfo* CopyTreeNode() const;
    CTreeNodeInfo* CopyTree() const;
    // This tree takes over the content of source: nodes are matched by
    // type and GUID and their records updated in place (so pointers to them
    // stay good), new ones are copied in, and nodes missing in source or
    // marked deleted there leave this tree. The number of nodes after.
    int CopyTreeToTree(const CTreeNodeInfo* source);
    // Takes the nodes marked deleted out of this subtree (kept until
    // ReleaseRetiredNodes).
    void DropDeletedNodes();
    // A configured device like device: the same serial for cloud devices
    // (types 108, 110, 112), else the same address and port.
    CTreeNodeInfo* FindDevice(const __tagQdDeviceParam* device);

private:
    CTreeNodeInfo(int type, size_t recordSize);
    uint8_t* record() { return m_record.empty() ? nullptr : reinterpret_cast<uint8_t*>(m_record.data()); }
    const uint8_t* record() const
    {
        return m_record.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_record.data());
    }
    void setRecord(const void* source);
    void detach();
    std::string name() const;
    int countNodes() const;
    static void retire(CTreeNodeInfo* node);

    int m_type;
    int m_status = TreeNodeStatus_Normal;
    size_t m_recordSize;
    std::vector<uint64_t> m_record; // 8-aligned bytes of the record
    CTreeNodeInfo* m_parent = nullptr;
    std::vector<CTreeNodeInfo*> m_children;
};
