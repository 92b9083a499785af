/*
 * Implements the typed nodes that device and view trees are built from; each holds a copy of one
 * record and owns its children. The type fixes the record's size, and the typed getters give
 * access only when the type fits. Inserting and detaching keep a node's parent pointer and the
 * parent's child list in step. CopyTreeToTree brings a tree into line with another while matching
 * nodes keep their addresses. Nodes that it or DropDeletedNodes takes out are parked on a shared
 * list, so pointers to them stay valid until ReleaseRetiredNodes.
 */
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

// A size of 0 marks a type without a record, which CreateNode refuses unless the type itself is 0.
size_t recordSizeOf(int type)
{
    switch (type) {
    case TreeNodeType_Server:
        return sizeof(__tagQdServerInfo);
    case TreeNodeType_Device:
        return sizeof(__tagQdDeviceParam);
    case TreeNodeType_Channel:
        return sizeof(__tagQdChannelParam);
    case TreeNodeType_ViewGroup:
        return sizeof(__tagQdViewGroupInfo);
    case TreeNodeType_Group:
        return sizeof(QD_GROUP_RECORD);
    case TreeNodeType_View:
        return sizeof(QD_VIEW_RECORD);
    case TreeNodeType_ViewItem:
    case TreeNodeType_HtmlPage:
    case TreeNodeType_Image:
    case TreeNodeType_Carousel:
    case TreeNodeType_Hotspot:
        return sizeof(QD_VIEW_ITEM_RECORD);
    case TreeNodeType_EMap:
        return sizeof(__tagQdEMapInfo);
    default:
        return 0;
    }
}

// These types share QD_VIEW_ITEM_RECORD, whose carousel array belongs to the node. The list must
// agree with the one in recordSizeOf, or the array would be freed or copied for the wrong record.
bool isItemType(int type)
{
    return type == TreeNodeType_ViewItem || type == TreeNodeType_HtmlPage || type == TreeNodeType_Image ||
           type == TreeNodeType_Carousel || type == TreeNodeType_Hotspot;
}

std::string folded(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Finds the filter anywhere in the name, ignoring case: "cam" matches "Front CAM 2". An empty
// filter matches every name.
bool matches(const std::string& name, const std::string& filter)
{
    return filter.empty() || folded(name).find(folded(filter)) != std::string::npos;
}

void collect(CTreeNodeInfo* node, int type, const std::string& filter, std::vector<CTreeNodeInfo*>& out,
             const std::function<std::string(CTreeNodeInfo*)>& nameOf)
{
    // A deleted node hides its whole subtree, even children that are not marked themselves.
    if (node == nullptr || node->GetNodeStatus() == TreeNodeStatus_Deleted)
        return;
    // Parents come before their children in the result, and the search goes on below a node that
    // matched.
    if (node->GetTreeNodeType() == type && matches(nameOf(node), filter))
        out.push_back(node);
    for (CTreeNodeInfo* child : node->GetChildrenNode())
        collect(child, type, filter, out, nameOf);
}

// Nodes taken out of shared trees while the client is logged in.
std::mutex g_retiredMutex;
// Each entry is the root of a subtree without a parent, owned by this list.
std::vector<CTreeNodeInfo*> g_retired;

} // namespace

CTreeNodeInfo::CTreeNodeInfo(int type, size_t recordSize) : m_type(type), m_recordSize(recordSize)
{
    // The size is rounded up to whole 8-byte words, which also aligns the buffer for the record
    // casts: 50 bytes take (50 + 7) / 8 = 7 words, or 56 bytes, all zero at first.
    if (recordSize > 0)
        m_record.assign((recordSize + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
}

CTreeNodeInfo::~CTreeNodeInfo()
{
    // Takes the whole subtree along but does not remove this node from its own parent's list;
    // ReleaseTreeNode detaches first for that reason.
    for (CTreeNodeInfo* child : m_children) {
        child->m_parent = nullptr;
        delete child;
    }
    if (isItemType(m_type) && record() != nullptr)
        delete[] GetViewItem()->carouselItems;
}

// A count of 1 copies the record given; any other count makes a node without one. Null comes back
// for an unknown type, or for a count of 1 with no record.
CTreeNodeInfo* CTreeNodeInfo::CreateNode(int type, const void* record, int count)
{
    size_t size = recordSizeOf(type);
    if (size == 0 && type != 0)
        return nullptr;
    if (count == 1 && record == nullptr)
        return nullptr;
    auto* node = new CTreeNodeInfo(type, count == 1 ? size : 0);
    if (count == 1)
        node->setRecord(record);
    return node;
}

void CTreeNodeInfo::setRecord(const void* source)
{
    uint8_t* bytes = record();
    if (bytes == nullptr || source == nullptr)
        return;
    // The old array must go before the copy below overwrites the only pointer to it. For the same
    // reason the source must not be this node's own record.
    if (isItemType(m_type))
        delete[] GetViewItem()->carouselItems;
    // Copies the full size set at construction, so the source must be a record of this node's
    // type.
    std::memcpy(bytes, source, m_recordSize);
    // Children are nodes of their own: the record's arrays are not kept.
    switch (m_type) {
    case TreeNodeType_Group:
        GetGroupInfo()->views = nullptr;
        GetGroupInfo()->viewCount = 0;
        break;
    case TreeNodeType_View:
        GetViewInfo()->items = nullptr;
        GetViewInfo()->itemCount = 0;
        break;
    // The image data stays with the caller; the node keeps no pointer to it.
    case TreeNodeType_EMap:
        GetEMapInfo()->imageData = nullptr;
        break;
    default:
        break;
    }
    if (isItemType(m_type)) {
        QD_VIEW_ITEM_RECORD* item = GetViewItem();
        const auto* given = static_cast<const QD_VIEW_ITEM_RECORD*>(source);
        // After the byte copy both records point at the same array. The node drops that pointer
        // and makes its own copy, otherwise the array would be freed twice.
        item->carouselItems = nullptr;
        if (given->carouselItems != nullptr && given->carouselCount > 0) {
            item->carouselItems = new __tagQdCarouselItem[given->carouselCount];
            std::memcpy(item->carouselItems, given->carouselItems,
                        sizeof(__tagQdCarouselItem) * static_cast<size_t>(given->carouselCount));
        } else {
            // Keeps the count in step with the missing array, so that loops over the count find
            // nothing.
            item->carouselCount = 0;
        }
    }
}

void CTreeNodeInfo::ReleaseTreeNode(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return;
    // Without this the parent would keep a pointer to the freed node.
    node->detach();
    delete node;
}

void CTreeNodeInfo::detach()
{
    if (m_parent == nullptr)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

// Copies the whole subtree, status marks and deleted nodes included. The new root has no parent
// and belongs to the caller.
CTreeNodeInfo* CTreeNodeInfo::CopyTreeNode(const CTreeNodeInfo* node)
{
    if (node == nullptr)
        return nullptr;
    auto* copy = new CTreeNodeInfo(node->m_type, node->m_recordSize);
    copy->m_status = node->m_status;
    if (node->record() != nullptr)
        copy->setRecord(node->record());
    for (const CTreeNodeInfo* child : node->m_children)
        copy->InsertChildNode(CopyTreeNode(child));
    return copy;
}

CTreeNodeInfo* CTreeNodeInfo::CopyTreeNode() const
{
    return CopyTreeNode(this);
}

CTreeNodeInfo* CTreeNodeInfo::CopyTree() const
{
    return CopyTreeNode(this);
}

// Marking a node deleted leaves it in the tree; lists skip it from then on, and DropDeletedNodes
// takes it out.
int CTreeNodeInfo::SetNodeStatus(CTreeNodeInfo* node, int status)
{
    if (node == nullptr)
        return -1;
    node->m_status = status;
    return 0;
}

const char* CTreeNodeInfo::GetGuid() const
{
    // Every record kind begins with its GUID, a 48-byte text.
    static const char empty[1] = {0};
    const uint8_t* bytes = record();
    // A zero in the last of the 48 bytes proves that the text ends inside its field. Otherwise, or
    // without a record, the GUID counts as empty.
    if (bytes == nullptr || bytes[47] != 0)
        return empty;
    return reinterpret_cast<const char*>(bytes);
}

// Like the getters below, gives null for another type, and otherwise a pointer into the node's own
// buffer: writing through it changes the node.
__tagQdServerInfo* CTreeNodeInfo::GetServerInfo()
{
    return m_type == TreeNodeType_Server ? reinterpret_cast<__tagQdServerInfo*>(record()) : nullptr;
}

__tagQdDeviceParam* CTreeNodeInfo::GetDeviceParam()
{
    return m_type == TreeNodeType_Device ? reinterpret_cast<__tagQdDeviceParam*>(record()) : nullptr;
}

__tagQdChannelParam* CTreeNodeInfo::GetChannelParam()
{
    return m_type == TreeNodeType_Channel ? reinterpret_cast<__tagQdChannelParam*>(record()) : nullptr;
}

__tagQdViewGroupInfo* CTreeNodeInfo::GetViewGroupInfo()
{
    return m_type == TreeNodeType_ViewGroup ? reinterpret_cast<__tagQdViewGroupInfo*>(record()) : nullptr;
}

QD_GROUP_RECORD* CTreeNodeInfo::GetGroupInfo()
{
    return m_type == TreeNodeType_Group ? reinterpret_cast<QD_GROUP_RECORD*>(record()) : nullptr;
}

QD_VIEW_RECORD* CTreeNodeInfo::GetViewInfo()
{
    return m_type == TreeNodeType_View ? reinterpret_cast<QD_VIEW_RECORD*>(record()) : nullptr;
}

QD_VIEW_ITEM_RECORD* CTreeNodeInfo::GetViewItem()
{
    return isItemType(m_type) ? reinterpret_cast<QD_VIEW_ITEM_RECORD*>(record()) : nullptr;
}

__tagQdEMapInfo* CTreeNodeInfo::GetEMapInfo()
{
    return m_type == TreeNodeType_EMap ? reinterpret_cast<__tagQdEMapInfo*>(record()) : nullptr;
}

// Looks from the node itself upwards and takes the first view group that has a record; -1 when
// there is none.
int CTreeNodeInfo::GetNodeViewGroupType() const
{
    for (const CTreeNodeInfo* node = this; node != nullptr; node = node->m_parent) {
        if (node->m_type == TreeNodeType_ViewGroup && node->record() != nullptr)
            return reinterpret_cast<const __tagQdViewGroupInfo*>(node->record())->viewGroupType;
    }
    return -1;
}

bool CTreeNodeInfo::InsertChildNode(CTreeNodeInfo* child)
{
    if (child == nullptr || child == this)
        return false;
    // A node cannot become a child of its own subtree.
    for (const CTreeNodeInfo* up = this; up != nullptr; up = up->m_parent) {
        if (up == child)
            return false;
    }
    // Taking the child from its old parent first keeps it out of two child lists, which would
    // delete it twice. Inserting an existing child again moves it to the end. On success this node
    // owns the child; after false the ownership is unchanged.
    child->detach();
    child->m_parent = this;
    m_children.push_back(child);
    return true;
}

bool CTreeNodeInfo::AddChildNode(CTreeNodeInfo* child)
{
    return InsertChildNode(child);
}

// The child is not deleted: after true it has no parent, and the caller must release it or insert
// it elsewhere.
bool CTreeNodeInfo::RemoveChildNode(CTreeNodeInfo* child)
{
    if (child == nullptr || child->m_parent != this)
        return false;
    child->detach();
    return true;
}

std::string CTreeNodeInfo::name() const
{
    const uint8_t* bytes = record();
    if (bytes == nullptr)
        return {};
    switch (m_type) {
    case TreeNodeType_Server:
        return qd::readText(reinterpret_cast<const __tagQdServerInfo*>(bytes)->DisplayName);
    case TreeNodeType_Device: {
        const auto* device = reinterpret_cast<const __tagQdDeviceParam*>(bytes);
        // Name and address are joined so that a filter finds a device by either. The line break
        // keeps a match from running from the end of one into the start of the other.
        return qd::readText(device->name) + "\n" + qd::readText(device->address);
    }
    case TreeNodeType_Channel:
        return qd::readText(reinterpret_cast<const __tagQdChannelParam*>(bytes)->name);
    case TreeNodeType_ViewGroup:
        return qd::readText(reinterpret_cast<const __tagQdViewGroupInfo*>(bytes)->name);
    case TreeNodeType_Group:
        return qd::readText(reinterpret_cast<const QD_GROUP_RECORD*>(bytes)->name);
    case TreeNodeType_View:
        return qd::readText(reinterpret_cast<const QD_VIEW_RECORD*>(bytes)->name);
    case TreeNodeType_EMap:
        return qd::readText(reinterpret_cast<const __tagQdEMapInfo*>(bytes)->mapName);
    default:
        // What remains with a record are the item types, which share one layout.
        return qd::readText(reinterpret_cast<const QD_VIEW_ITEM_RECORD*>(bytes)->itemDisplayName);
    }
}

// A null filter counts as empty. The root itself may be in the result, and the nodes listed still
// belong to the tree.
std::vector<CTreeNodeInfo*> CTreeNodeInfo::DeviceTreeToDeviceList(CTreeNodeInfo* root, const char* filter, int type)
{
    std::vector<CTreeNodeInfo*> out;
    collect(root, type, filter != nullptr ? filter : "", out, [](CTreeNodeInfo* node) { return node->name(); });
    return out;
}

std::vector<CTreeNodeInfo*> CTreeNodeInfo::ViewTreeToViewList(CTreeNodeInfo* root, const char* filter, int type)
{
    return DeviceTreeToDeviceList(root, filter, type);
}

// Counts the node itself and everything below it, nodes marked deleted included.
int CTreeNodeInfo::countNodes() const
{
    int count = 1;
    for (const CTreeNodeInfo* child : m_children)
        count += child->countNodes();
    return count;
}

// Makes this tree equal to the source without replacing nodes that match. With children A and B
// here and B and C in the source, B is updated in place, C is copied, A is retired, and the new
// order is B, C. Returns the resulting node count, or -1 for a null source or the node itself.
int CTreeNodeInfo::CopyTreeToTree(const CTreeNodeInfo* source)
{
    if (source == nullptr || source == this)
        return -1;
    if (source->record() != nullptr && m_recordSize == source->m_recordSize)
        setRecord(source->record());
    m_status = source->m_status;
    std::vector<CTreeNodeInfo*> kept;
    std::vector<CTreeNodeInfo*> old = m_children;
    for (const CTreeNodeInfo* from : source->m_children) {
        if (from->m_status == TreeNodeStatus_Deleted)
            continue;
        // A match needs the same type and the same GUID. An empty GUID matches nothing, so such
        // nodes are replaced by fresh copies on each call.
        auto same = std::find_if(old.begin(), old.end(), [&](CTreeNodeInfo* node) {
            return node != nullptr && node->m_type == from->m_type && std::strcmp(node->GetGuid(), from->GetGuid()) == 0 &&
                   from->GetGuid()[0] != '\0';
        });
        if (same != old.end()) {
            (*same)->CopyTreeToTree(from);
            // The slot in the old list is then cleared, so that the loop below does not retire a
            // node still in use and a repeated GUID in the source cannot take it twice.
            kept.push_back(*same);
            *same = nullptr;
        } else {
            CTreeNodeInfo* copy = CopyTreeNode(from);
            // The parent is set directly because the child list is replaced as a whole at the end.
            copy->m_parent = this;
            kept.push_back(copy);
        }
    }
    for (CTreeNodeInfo* gone : old) {
        if (gone == nullptr)
            continue;
        // What was not matched leaves the tree here; its entry in the child list goes when the new
        // list is assigned.
        gone->m_parent = nullptr;
        retire(gone);
    }
    m_children = kept;
    return countNodes();
}

// Looks at the nodes below this one, not at its own mark. A deleted child goes with its entire
// subtree; the others are searched further down.
void CTreeNodeInfo::DropDeletedNodes()
{
    for (CTreeNodeInfo* child : GetChildrenNode()) {
        if (child->m_status == TreeNodeStatus_Deleted) {
            child->detach();
            retire(child);
        } else {
            child->DropDeletedNodes();
        }
    }
}

// P2P devices are compared by MAC address, ignoring case, and all others by address and port
// together, so the same address on ports 80 and 8080 is two devices. The two kinds do not match
// each other, and an empty MAC or address matches nothing. Nodes marked deleted are not found.
CTreeNodeInfo* CTreeNodeInfo::FindDevice(const __tagQdDeviceParam* device)
{
    if (device == nullptr)
        return nullptr;
    std::string mac = folded(qd::readText(device->mac));
    std::string address = qd::readText(device->address);
    bool cloud = qd::isP2PDeviceType(device->deviceType);
    for (CTreeNodeInfo* node : DeviceTreeToDeviceList(this, nullptr, TreeNodeType_Device)) {
        const __tagQdDeviceParam* held = node->GetDeviceParam();
        if (held == nullptr)
            continue;
        if (cloud) {
            if (qd::isP2PDeviceType(held->deviceType) && !mac.empty() && folded(qd::readText(held->mac)) == mac)
                return node;
        } else if (!qd::isP2PDeviceType(held->deviceType) && !address.empty() &&
                   qd::readText(held->address) == address && held->port == device->port) {
            return node;
        }
    }
    return nullptr;
}

// The node must already be out of its tree, since the list will delete it.
void CTreeNodeInfo::retire(CTreeNodeInfo* node)
{
    std::lock_guard<std::mutex> lock(g_retiredMutex);
    g_retired.push_back(node);
}

// Call this only when nobody holds pointers to nodes taken out earlier. The list is swapped out
// under the lock and deleted after it, so another thread can retire nodes meanwhile; those wait
// for the next call.
void CTreeNodeInfo::ReleaseRetiredNodes()
{
    std::vector<CTreeNodeInfo*> nodes;
    {
        std::lock_guard<std::mutex> lock(g_retiredMutex);
        nodes.swap(g_retired);
    }
    for (CTreeNodeInfo* node : nodes)
        delete node;
}
