// The server's device and view-group answers as the client builds its trees
// from them: servers, devices and channels, and view-group record trees
// (groups, views, cells, carousel entries) whose GUIDs come from small
// alphabets so that parents dangle, repeat, name themselves and form cycles,
// with texts that may lack their terminator and any numbers. The view-group
// trees go through the loader's flattening, everything into the client's
// data, and both trees are then shown by the client's tree models under
// Qt's model checker, searched, listed and copied. Nothing may read past a
// field, lose a node or loop.
#include "VideoModel.h"
#include "ViewGroupModel.h"

#include <LayoutStore.h>

#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    int32_t number()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return static_cast<int32_t>(value);
    }
    // An id of the kind from a range of a few: ids repeat and dangle.
    template <size_t N>
    void id(char (&field)[N], char kind, int range)
    {
        const uint8_t b = byte();
        if (b == 0xff)
            return; // left empty
        const std::string text = std::string(1, kind) + std::to_string(b % range);
        qd::writeText(field, text);
    }
    // Raw bytes, a terminator only when the input gives one.
    template <size_t N>
    void text(char (&field)[N])
    {
        const size_t length = std::min<size_t>(byte() % (N + 8), N);
        for (size_t i = 0; i < length; ++i)
            field[i] = static_cast<char>(byte());
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// A view-group record tree as the plug-in hands it over, owning its arrays.
struct RecordTree {
    __tagQdViewGroup root{};
    std::vector<std::unique_ptr<QD_GROUP_RECORD[]>> groups;
    std::vector<std::unique_ptr<QD_VIEW_RECORD[]>> views;
    std::vector<std::unique_ptr<QD_VIEW_ITEM_RECORD[]>> items;
    std::vector<std::unique_ptr<__tagQdCarouselItem[]>> carousels;
};

template <typename T>
T* array(std::vector<std::unique_ptr<T[]>>& owner, int count)
{
    if (count <= 0)
        return nullptr;
    owner.push_back(std::make_unique<T[]>(static_cast<size_t>(count)));
    std::memset(static_cast<void*>(owner.back().get()), 0, sizeof(T) * static_cast<size_t>(count));
    return owner.back().get();
}

void fillItem(Input& in, QD_VIEW_ITEM_RECORD& item, RecordTree& tree)
{
    in.id(item.guid, 'i', 12);
    item.itemNumber = in.number();
    item.itemKind = in.byte() % 8;
    in.id(item.contentGuid, 'k', 4);
    in.id(item.channelGuid, 'c', 13);
    in.text(item.itemText);
    in.text(item.itemDisplayName);
    item.streamType = static_cast<__enumQdStreamType>(in.byte() % 3);
    item.carouselCount = in.byte() % 4;
    item.carouselItems = array(tree.carousels, item.carouselCount);
    for (int c = 0; c < item.carouselCount; ++c) {
        __tagQdCarouselItem& entry = item.carouselItems[c];
        in.id(entry.Guid, 'r', 8);
        in.id(entry.ChannelGuid, 'c', 13);
        entry.ShowTime = in.number();
        entry.nIndex = in.number();
        in.text(entry.DisplayName);
    }
}

void fillViewGroup(Input& in, RecordTree& tree)
{
    __tagQdViewGroup& root = tree.root;
    in.id(root.info.guid, 'v', 3);
    in.text(root.info.name);
    root.info.viewGroupType = in.byte() % 5;
    root.data.count = in.byte() % 6;
    root.data.groups = array(tree.groups, root.data.count);
    for (int g = 0; g < root.data.count; ++g) {
        QD_GROUP_RECORD& group = root.data.groups[g];
        in.id(group.guid, 'g', 6);
        in.id(group.parentGroupGuid, 'g', 7);
        in.text(group.name);
        group.viewCount = in.byte() % 4;
        group.views = array(tree.views, group.viewCount);
        for (int v = 0; v < group.viewCount; ++v) {
            QD_VIEW_RECORD& view = group.views[v];
            in.id(view.guid, 'w', 8);
            in.text(view.name);
            view.layoutType = static_cast<__enumQdViewLayoutType>(in.number());
            view.aspect = static_cast<__enumQdViewLayoutTypeProperty>(in.byte() % 4);
            view.itemCount = in.byte() % 6;
            view.items = array(tree.items, view.itemCount);
            for (int i = 0; i < view.itemCount; ++i)
                fillItem(in, view.items[i], tree);
        }
    }
}

CClientContent content(Input& in)
{
    CClientContent out;
    in.id(out.login.guid, 's', 3);
    in.text(out.login.address);
    in.id(out.user.guid, 'u', 2);
    for (int n = in.byte() % 3; n > 0; --n) {
        __tagQdServerInfo server{};
        in.id(server.Guid, 's', 3);
        in.text(server.DisplayName);
        out.servers.push_back(server);
    }
    for (int n = in.byte() % 9; n > 0; --n) {
        __tagQdDeviceParam device{};
        in.id(device.guid, 'd', 6);
        in.id(device.serverGuid, 's', 4);
        in.text(device.name);
        in.text(device.address);
        device.vendor = static_cast<__enumQdVenderType>(in.byte() % 8);
        device.deviceType = static_cast<__enumQdDeviceType>(in.byte() % 8);
        out.devices.push_back(device);
    }
    for (int n = in.byte() % 17; n > 0; --n) {
        __tagQdChannelParam channel{};
        in.id(channel.guid, 'c', 12);
        in.id(channel.deviceGuid, 'd', 7);
        in.text(channel.name);
        channel.number = in.number();
        out.channels.push_back(channel);
    }
    for (int n = in.byte() % 4; n > 0; --n) {
        RecordTree tree;
        fillViewGroup(in, tree);
        out.viewGroups.push_back(sharedata::LayoutStore::flatten(tree.root));
    }
    return out;
}

int countNodes(const CTreeNodeInfo* node, int depth)
{
    // A cycle would never end: no tree the client holds is this deep.
    if (depth > 64)
        std::abort();
    int n = 1;
    for (CTreeNodeInfo* child : node->GetChildrenNode()) {
        if (child->GetParentNode() != node)
            std::abort();
        n += countNodes(child, depth + 1);
    }
    return n;
}

void walk(QAbstractItemModel& model, const QModelIndex& parent, int depth)
{
    if (depth > 64)
        std::abort();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!index.isValid() || model.parent(index) != parent)
            std::abort();
        model.data(index, Qt::DisplayRole);
        model.data(index, Qt::DecorationRole);
        model.data(index, Qt::ToolTipRole);
        model.flags(index);
        walk(model, index, depth + 1);
    }
}

void showDeviceTree(CClient* client, const CClientContent& content)
{
    CTreeNodeInfo* root = client->GetDeviceTree();
    if (root == nullptr)
        std::abort();
    countNodes(root, 0);
    VideoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetDeviceTreeNode(root);
    walk(model, QModelIndex(), 0);
    for (const __tagQdChannelParam& channel : content.channels) {
        const std::string guid = qd::readText(channel.guid);
        const QModelIndex found = model.findByGUID(QString::fromStdString(guid));
        if (found.isValid()) {
            auto* node = static_cast<CTreeNodeInfo*>(found.internalPointer());
            if (node == nullptr || node->GetChannelParam() == nullptr || guid != node->GetGuid())
                std::abort();
            std::unique_ptr<QMimeData> drag(model.mimeData({found}));
        }
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam record;
        client->GetDeviceParam(guid.c_str(), devices, 2, &record);
    }
    model.nodeList(QModelIndex());
    CTreeNodeInfo::DeviceTreeToDeviceList(root, "1", TreeNodeType_Channel);
    CTreeNodeInfo::DeviceTreeToDeviceList(root, nullptr, TreeNodeType_Device);
}

void showViewTree(CClient* client)
{
    CTreeNodeInfo* root = client->GetViewGroupTree();
    if (root == nullptr)
        std::abort();
    const int nodes = countNodes(root, 0);
    ViewGroupModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetViewGroupTreeNode(root);
    walk(model, QModelIndex(), 0);
    CTreeNodeInfo::ViewTreeToViewList(root, nullptr, TreeNodeType_View);
    CTreeNodeInfo::ViewTreeToViewList(root, "w", TreeNodeType_ViewItem);
    // A copy holds as many nodes, and taking it over changes nothing.
    CTreeNodeInfo* copy = root->CopyTree();
    if (copy == nullptr || countNodes(copy, 0) != nodes)
        std::abort();
    if (copy->CopyTreeToTree(root) != nodes || countNodes(copy, 0) != nodes)
        std::abort();
    CTreeNodeInfo::ReleaseTreeNode(copy);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "yqlogic_server_trees_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    CClient::CreateInstence();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg)
            std::abort();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const CClientContent loaded = content(in);
    CClient* client = CClient::GetInstence();
    client->SetContent(loaded);
    showDeviceTree(client, loaded);
    showViewTree(client);
    client->CleanupClientInfo();
    return 0;
}
