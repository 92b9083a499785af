// The device management page with the real device plug-in, the simulated
// device and the configuration database:
//   256 devices found on the LAN (devicesim --devices 256, each on a
//   loopback address of its own) added through "Add to", "Next step" and
//   "Add": the dialog built with its rows, every row probed, the devices
//   written; how late a 10 ms timer on the GUI thread fires throughout;
//   a list of 1,000 configured devices filled into the page's table
//   (model reset, rows laid out, the visible ones painted by the page's
//   delegates) beside the same texts filled into a bare QTableView over a
//   QStandardItemModel.
// Goals: GUI latency under 50 ms throughout, the list filled in 300 ms at
// most. Needs a MariaDB server (testing/mariadb/mariadb-fixture.sh, or
// WARDEX_DB_INI naming another server's settings). Rounds:
// DEVICEMGR_BENCH_ROUNDS (default 3). Run by hand.
#include "../playview/GuiLatency.h"
#include "../support/LoadAverage.h"
#include "../support/Range.h"

#include <AddDevicesDlg.h>
#include <AddDevicesWidget.h>
#include <DeviceTable.h>
#include <TemplateWidget.h>
#include <YqDeviceMgrPage.h>

#include <CheckBoxHeaderView.h>
#include <DefaultDeviceUsers.h>

#include "ClientContent.h"
#include "DialogAnswerer.h"
#include "DeviceSimProcess.h"
#include "SdkTestSupport.h"
#include "mariadb/MariaDbFixture.h"

#include <AddedDeviceModel.h>
#include <MemoryCredentialStore.h>
#include <NetDeviceModel.h>
#include <NetDeviceSearcher.h>
#include <YqLogic.h>

#include <sharedata/CSystemInfo.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFound = 256;
constexpr int kListed = 1000;
const char* const kDeviceUser = "admin";
const char* const kDevicePassword = "Bench0pen";

int rounds()
{
    const char* text = std::getenv("DEVICEMGR_BENCH_ROUNDS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : 3;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The simulated devices, the client SDK over the device plug-in (its LAN
// search sent to the devices' responder), the database, and a default
// device user that logs in to every device.
class World {
public:
    World()
    {
        if (!m_devices.Start({"--port", "0", "--frame-size", "1000", "--devices", std::to_string(kFound),
                              "--device-addresses", "spread", "--search-port", "0", "--user", kDeviceUser,
                              "--password", kDevicePassword},
                             60000)) {
            m_error = "devicesim did not start: " + m_devices.Output();
            return;
        }
        const std::string target = "127.0.0.1:" + std::to_string(m_devices.SearchPort());
        setenv("WARDEX_DEVICE_SEARCH_TARGET", target.c_str(), 1);
        sdk_test::SdkOptions options;
        options.device = testing_support::binDir() + "/libZULAccess.so";
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        if (!m_db.ready()) {
            m_error = "no database (start testing/mariadb/mariadb-fixture.sh)";
            return;
        }
        const auto& s = m_db.settings();
        CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                                       s.password.c_str(), m_db.name().c_str());
        DefaultDeviceUsers::setDefaultFolder(m_folder.path());
        DefaultDeviceUsers::setStoreProvider([] { return std::make_unique<MemoryCredentialStore>(); });
        __tagLoginUserInfo user{};
        qd::writeText(user.userName, kDeviceUser);
        // A clear-text entry: the memory stores of the bench keep nothing.
        QSettings file(DefaultDeviceUsers::filePath(), QSettings::IniFormat);
        file.beginWriteArray("DefaultUserInfo", 1);
        file.setArrayIndex(0);
        file.setValue("Username", kDeviceUser);
        file.setValue("Password", kDevicePassword);
        file.endArray();
    }
    const std::string& error() const { return m_error; }
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }

private:
    wardex_testing::DeviceSimProcess m_devices;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    testing_support::ScratchDatabase m_db{testing_support::mariaDbSettings(
        std::getenv("WARDEX_DB_INI") != nullptr ? std::getenv("WARDEX_DB_INI") : testing_support::mariaDbIniPath())};
    QTemporaryDir m_folder;
    std::string m_error;
};

World& TheWorld()
{
    static World world;
    return world;
}

CClientContent manager(int devices)
{
    CClientContent c = yqtest::deviceContent(devices, 1);
    qd::writeText(c.user.guid, "bench-user");
    c.user.userType = QD_USER_ADMINISTRATOR;
    c.user.rights.ManagementAccess = 1;
    return c;
}

// How many rows are in each state, and whether any probe still runs.
std::string rowStates(AddDevicesDlg& dialog)
{
    int counts[5] = {};
    for (TemplateWidget* row : dialog.hardwareTable()->rows())
        ++counts[std::max(0, std::min(4, row->state()))];
    char text[160];
    std::snprintf(text, sizeof(text), "editable %d, checking %d, ok %d, failed %d, added %d; probing %d", counts[0],
                  counts[1], counts[2], counts[3], counts[4], dialog.isProbing() ? 1 : 0);
    return text;
}

struct AddRound {
    double searchS = 0;
    double upMs = 0;     // the dialog's first turn of the event loop
    double probedMs = 0; // every row probed
    double dialogMs = 0;
    double probeS = 0;
    double addMs = 0;
    double totalS = 0;
    double latencyMaxMs = 0;
    double latencyP99Ms = 0;
    int added = 0;
    std::string late;
};

AddRound addFoundDevices()
{
    AddRound round;
    yqtest::TestClient client(manager(0));
    auto page = std::make_unique<YqDeviceMgrPage>();
    page->resize(1500, 900);
    page->show();
    QElapsedTimer clock;
    clock.start();
    runUntil([] { return !yqNetDeviceSearcher()->isSearching(); }, 120000);
    round.searchS = msSince(clock) / 1000;
    AddDevicesWidget* body = page->body();
    body->onOnlineDevicesHeaderviewCheckBoxClicked(true);

    GuiLatency latency;
    latency.start();
    QElapsedTimer total;
    total.start();
    // The dialog is driven by the answerer as the page runs it.
    DialogAnswerer dialogs;
    dialogs.when(DialogAnswerer::dialogOf<AddDevicesDlg>(), DialogAnswer::handle([&](QDialog& shown) {
                     auto* dialog = qobject_cast<AddDevicesDlg*>(&shown);
                     // Long lists fill in batches; the operator presses "Next step" on
                     // the full list.
                     round.upMs = msSince(total);
                     runUntil([&] { return !dialog->isFilling() && dialog->checkButton()->isEnabled(); }, 60000);
                     round.dialogMs = msSince(total);
                     QElapsedTimer probing;
                     probing.start();
                     dialog->checkButton()->click();
                     const bool ready =
                         runUntil([&] { return !dialog->isProbing() && !dialog->addButton()->isHidden(); }, 300000);
                     round.probeS = msSince(probing) / 1000;
                     round.probedMs = msSince(total);
                     if (!ready)
                         round.late = "not ready to add: " + rowStates(*dialog);
                     QElapsedTimer adding;
                     adding.start();
                     dialog->addButton()->click();
                     round.addMs = msSince(adding);
                     if (dialog->isVisible())
                         dialog->reject();
                 }));
    body->addToButton()->click();
    round.totalS = msSince(total) / 1000;
    runUntil([] { return false; }, 200);
    latency.stop();
    round.latencyMaxMs = latency.maxMs();
    round.latencyP99Ms = latency.p99Ms();
    if (round.late.empty())
        round.late = latency.lateTicks();
    round.added = yqAddedDeviceModel()->rowCount();

    // Back to an empty configuration for the next round.
    yqAddedDeviceModel()->selectAll(true);
    yqAddedDeviceModel()->deleteCheckedDevices();
    page.reset();
    YqLogic::instance()->unInit();
    return round;
}

void BM_Add256FoundDevices(benchmark::State& state)
{
    if (!TheWorld().error().empty()) {
        state.SkipWithError(TheWorld().error().c_str());
        return;
    }
    benchsupport::Range latency;
    benchsupport::Range p99;
    benchsupport::Range probe;
    benchsupport::Range dialog;
    benchsupport::Range add;
    for (auto _ : state) {
        const AddRound r = addFoundDevices();
        state.SetIterationTime(r.totalS);
        latency.Add(r.latencyMaxMs);
        p99.Add(r.latencyP99Ms);
        probe.Add(r.probeS);
        dialog.Add(r.dialogMs);
        add.Add(r.addMs);
        std::printf("round: search %.1f s, dialog up at %.0f ms and filled at %.0f ms, probes %.2f s (done at %.0f "
                    "ms), add %.0f ms, %d added; GUI late max %.1f ms p99 %.1f ms; load %s\n",
                    r.searchS, r.upMs, r.dialogMs, r.probeS, r.probedMs, r.addMs, r.added, r.latencyMaxMs,
                    r.latencyP99Ms, loadAverage().c_str());
        if (!r.late.empty())
            std::printf("  late ticks: %s\n", r.late.c_str());
        if (r.added != kFound)
            state.SkipWithError("not every found device was added");
    }
    state.counters["gui_late_max_ms_low"] = latency.low;
    state.counters["gui_late_max_ms_high"] = latency.high;
    state.counters["gui_late_p99_ms_high"] = p99.high;
    state.counters["dialog_ms_high"] = dialog.high;
    state.counters["probe_s_high"] = probe.high;
    state.counters["add_ms_high"] = add.high;
}

// The page's list of kListed configured devices, from the model's reset to
// the visible rows painted.
double fillPageList()
{
    yqtest::TestClient client(manager(kListed));
    YqDeviceMgrPage page;
    page.resize(1500, 900);
    page.show();
    QTest::qWaitForWindowExposed(&page);
    QTableView* table = page.body()->devicesTable();
    QElapsedTimer timer;
    timer.start();
    yqAddedDeviceModel()->updateData();
    table->viewport()->repaint();
    const double ms = yqAddedDeviceModel()->rowCount() == kListed ? msSince(timer) : -1;
    YqLogic::instance()->unInit();
    return ms;
}

// The same texts into a bare table.
double fillBareList()
{
    yqtest::TestClient client(manager(kListed));
    QStandardItemModel model;
    QTableView table;
    table.setModel(&model);
    table.resize(1500, 440);
    table.show();
    QTest::qWaitForWindowExposed(&table);
    const std::vector<CTreeNodeInfo*> nodes =
        CTreeNodeInfo::DeviceTreeToDeviceList(client.deviceTree(), "", TreeNodeType_Device);
    QElapsedTimer timer;
    timer.start();
    model.clear();
    model.setHorizontalHeaderLabels({"Device Name", "Protocol", "IP Addr", "Port"});
    for (CTreeNodeInfo* node : nodes) {
        const __tagQdDeviceParam* d = node->GetDeviceParam();
        model.appendRow({new QStandardItem(QString::fromStdString(qd::readText(d->name))),
                         new QStandardItem(QStringLiteral("Quendra,IPC")),
                         new QStandardItem(QString::fromStdString(qd::readText(d->address))),
                         new QStandardItem(QString::number(d->port))});
    }
    table.viewport()->repaint();
    return msSince(timer);
}

void BM_Fill1000Devices(benchmark::State& state)
{
    benchsupport::Range page;
    benchsupport::Range bare;
    for (auto _ : state) {
        const double p = fillPageList();
        const double b = fillBareList();
        state.SetIterationTime(p / 1000);
        page.Add(p);
        bare.Add(b);
        std::printf("round: page list %.1f ms, bare table %.1f ms; load %s\n", p, b, loadAverage().c_str());
    }
    state.counters["page_ms_low"] = page.low;
    state.counters["page_ms_high"] = page.high;
    state.counters["bare_ms_low"] = bare.low;
    state.counters["bare_ms_high"] = bare.high;
}

} // namespace

BENCHMARK(BM_Fill1000Devices)->UseManualTime()->Iterations(rounds())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add256FoundDevices)->UseManualTime()->Iterations(rounds())->Unit(benchmark::kSecond);
