// The device tree's status events and the channel list's filter over 2,000
// channels: VideoModel::setEvent beside applying the same events through a
// plain hash from channel GUID to node, and VideoListModel::setFilter per
// keystroke.
#include "ClientContent.h"
#include "VideoListModel.h"
#include "VideoModel.h"

#include <QApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <qd/QdEvents.h>
#include <sharedata/CClient.h>

#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 20;
constexpr int kChannelsEach = 100; // 2,000 channels

struct World {
    World()
    {
        client = CClient::CreateInstence();
        client->SetContent(yqtest::deviceContent(kDevices, kChannelsEach));
    }
    ~World() { CClient::ReleaseInstence(); }
    CClient* client;
};

World& world()
{
    static World w;
    return w;
}

// One event per channel, the states cycling through online, offline,
// lost and an unknown value.
struct Events {
    Events()
    {
        const int states[] = {1, 2, 3, 7};
        for (int d = 0; d < kDevices; ++d) {
            for (int c = 0; c < kChannelsEach; ++c) {
                __tagQdOnlineStatus s;
                qd::zeroFill(s);
                s.status = states[(d + c) % 4];
                qd::writeText(s.channel_guid, "ch-" + std::to_string(d) + "-" + std::to_string(c));
                statuses.push_back(s);
            }
        }
        for (auto& s : statuses) {
            __tagQdEventInfo e;
            qd::zeroFill(e);
            e.type = qd::data_event::OnlineStatus;
            e.data = &s;
            events.push_back(e);
        }
    }
    std::vector<__tagQdOnlineStatus> statuses;
    std::vector<__tagQdEventInfo> events;
};

void collectChannels(CTreeNodeInfo* node, QHash<QString, CTreeNodeInfo*>& out)
{
    if (node->GetTreeNodeType() == TreeNodeType_Channel) {
        const QString guid = QString::fromStdString(qd::readText(node->GetChannelParam()->guid));
        if (!out.contains(guid))
            out.insert(guid, node);
    }
    for (CTreeNodeInfo* child : node->GetChildrenNode())
        collectChannels(child, out);
}

void BM_VideoModelSetEvent(benchmark::State& state)
{
    world();
    Events events;
    VideoModel model;
    model.reSetDeviceTreeNode(world().client->GetDeviceTree());
    for (auto _ : state) {
        for (const auto& e : events.events)
            model.setEvent(&e, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.events.size()));
}

// The reference: the same events, the same GUID text, a hash look-up and
// the same change of the record.
void BM_PlainHashApply(benchmark::State& state)
{
    world();
    Events events;
    QHash<QString, CTreeNodeInfo*> channels;
    collectChannels(world().client->GetDeviceTree(), channels);
    for (auto _ : state) {
        for (const auto& e : events.events) {
            const auto* status = static_cast<const __tagQdOnlineStatus*>(e.data);
            const QString guid = QString::fromStdString(qd::readText(status->channel_guid));
            CTreeNodeInfo* node = channels.value(guid, nullptr);
            if (node == nullptr)
                continue;
            node->GetChannelParam()->offline = status->status == 2 || status->status == 3 ? 1 : 0;
            benchmark::DoNotOptimize(node);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.events.size()));
}

// Typing "Cam 1-2" one key at a time, then clearing: one setFilter per
// keystroke, each rebuilding the list within a reset.
void BM_VideoListModelSetFilterPerKeystroke(benchmark::State& state)
{
    world();
    VideoListModel model;
    model.reSetDeviceTreeNode(world().client->GetDeviceTree());
    const QString typed = QStringLiteral("Cam 1-2");
    int keystrokes = 0;
    for (auto _ : state) {
        for (int i = 1; i <= typed.size(); ++i) {
            model.setFilter(typed.left(i));
            ++keystrokes;
        }
        model.setFilter(QString());
        ++keystrokes;
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(keystrokes);
}

} // namespace

BENCHMARK(BM_VideoModelSetEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHashApply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VideoListModelSetFilterPerKeystroke)->Unit(benchmark::kMillisecond);
