// The left bar's device tree over 1,000 devices of 4 channels: built (client
// filled, models bound, the tree laid out open and painted as the bar shows
// it) and one filter keystroke (re-filter, re-open, paint), each beside a
// bare QTreeView over a QStandardItemModel of the same rows. Wall-clock
// times of the work alone, set per iteration.
#include "ClientContent.h"

#include <YqLeftBar.h>
#include <YqLogic.h>

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sharedata/CClient.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsEach = 4;
constexpr int kBarWidth = 280;
constexpr int kBarHeight = 900;

using Clock = std::chrono::steady_clock;

const CClientContent& content()
{
    static const CClientContent c = yqtest::deviceContent(kDevices, kChannelsEach);
    return c;
}

QString skinFile(const char* file)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/skin/client/default/Logic/") +
           QString::fromLatin1(file);
}

// The same rows as the device model: the server, its devices, their
// channels, each with its name and the skin's icon.
std::unique_ptr<QStandardItemModel> bareModel()
{
    auto model = std::make_unique<QStandardItemModel>();
    const QIcon serverIcon(skinFile("server.png"));
    const QIcon deviceIcon(skinFile("device.png"));
    const QIcon channelIcon(skinFile("expander-video.png"));
    auto* server = new QStandardItem(serverIcon, QString::fromStdString(qd::readText(content().servers[0].DisplayName)));
    size_t next = 0;
    for (const __tagQdDeviceParam& d : content().devices) {
        auto* device = new QStandardItem(deviceIcon, QString::fromStdString(qd::readText(d.name)));
        for (int c = 0; c < kChannelsEach; ++c) {
            const __tagQdChannelParam& record = content().channels[next++];
            device->appendRow(new QStandardItem(channelIcon, QString::fromStdString(qd::readText(record.name))));
        }
        server->appendRow(device);
    }
    model->appendRow(server);
    return model;
}

// The server open with every device, and the last device open as well.
bool showsWholeTreeOpen(QTreeView* tree)
{
    const QAbstractItemModel* model = tree != nullptr ? tree->model() : nullptr;
    if (model == nullptr || model->rowCount() != 1)
        return false;
    const QModelIndex server = model->index(0, 0);
    const QModelIndex last = model->index(kDevices - 1, 0, server);
    return model->rowCount(server) == kDevices && tree->isExpanded(server) && tree->isExpanded(last) &&
           model->rowCount(last) == kChannelsEach;
}

// The slowest keystroke beside the mean Google Benchmark reports.
void reportSlowest(benchmark::State& state, double slowest)
{
    state.counters["slowest_ms"] = benchmark::Counter(slowest * 1000.0);
}

void setUpBareTree(QTreeView& tree)
{
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(kBarWidth, kBarHeight);
}

void BM_LeftBarDeviceTreeBuilt(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        CClient* client = CClient::CreateInstence();
        client->SetContent(content());
        auto bar = std::make_unique<YqLeftBar>();
        bar->resize(kBarWidth, kBarHeight);
        bar->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
        bar->show();
        QPixmap shown = bar->grab();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(shown);
        if (!showsWholeTreeOpen(bar->findChild<QTreeView*>(QStringLiteral("deviceTree"))))
            state.SkipWithError("the device tree does not show every device open");
        bar.reset();
        QCoreApplication::processEvents();
        YqLogic::instance()->unInit();
        CClient::ReleaseInstence();
    }
}

void BM_BareTreeBuilt(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<QStandardItemModel> model = bareModel();
        QTreeView tree;
        setUpBareTree(tree);
        tree.setModel(model.get());
        tree.expandAll();
        tree.show();
        QPixmap shown = tree.grab();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(shown);
        tree.hide();
        QCoreApplication::processEvents();
    }
}

// Typing "Cam 512-3" one key at a time and taking it back again, one
// keystroke per iteration: every step from the whole tree to a single
// channel and back.
std::vector<QString> keystrokes()
{
    const QString typed = QStringLiteral("Cam 512-3");
    std::vector<QString> texts;
    for (int i = 1; i <= typed.size(); ++i)
        texts.push_back(typed.left(i));
    for (int i = typed.size() - 1; i >= 0; --i)
        texts.push_back(typed.left(i));
    return texts;
}

// One keystroke per iteration: the filter text changes and the tree is
// painted again; the slowest keystroke is reported beside the mean.
void timeKeystrokes(benchmark::State& state, const std::function<QPixmap(const QString&)>& type)
{
    const std::vector<QString> texts = keystrokes();
    size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const QString& text = texts[next++ % texts.size()];
        const auto start = Clock::now();
        QPixmap shown = type(text);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        slowest = std::max(slowest, took);
        benchmark::DoNotOptimize(shown);
        QCoreApplication::processEvents();
    }
    reportSlowest(state, slowest);
}

void BM_LeftBarFilterKeystroke(benchmark::State& state)
{
    CClient* client = CClient::CreateInstence();
    client->SetContent(content());
    {
        YqLeftBar bar;
        bar.resize(kBarWidth, kBarHeight);
        bar.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
        bar.show();
        bar.grab();
        auto* filter = bar.findChild<QLineEdit*>(QStringLiteral("deviceFilterEdit"));
        auto* tree = bar.findChild<QTreeView*>(QStringLiteral("deviceTree"));
        timeKeystrokes(state, [filter, tree](const QString& text) {
            filter->setText(text);
            return tree->grab();
        });
    }
    YqLogic::instance()->unInit();
    CClient::ReleaseInstence();
}

void BM_BareTreeFilterKeystroke(benchmark::State& state)
{
    std::unique_ptr<QStandardItemModel> model = bareModel();
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(model.get());
    QTreeView tree;
    setUpBareTree(tree);
    tree.setModel(&proxy);
    tree.expandAll();
    tree.show();
    tree.grab();
    timeKeystrokes(state, [&proxy, &tree](const QString& text) {
        proxy.setFilterFixedString(text);
        tree.expandAll();
        return tree.grab();
    });
}

} // namespace

BENCHMARK(BM_LeftBarDeviceTreeBuilt)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_BareTreeBuilt)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_LeftBarFilterKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(180);
BENCHMARK(BM_BareTreeFilterKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(180);
