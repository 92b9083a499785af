// The LAN search and the found-device model: the merge rule in both arrival
// orders, searches through the client SDK whose test plug-in answers from
// its own threads, a searcher that goes while searches are open, and the
// model rebuilt when the last search has ended.
#include "ClientContent.h"
#include "EventLoopWait.h"
#include "NetDeviceModel.h"
#include "NetDeviceSearcher.h"
#include "YqLogic.h"

#include "SdkTestSupport.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace sdk_test;
using yq_test::waitFor;

namespace {

// The MAC text is derived from the name, so an answer named "new" can be recognised in the model
// by "mac-new".
__tagQdDeviceNetParam answer(int vendor, const std::string& address, const std::string& name, int channels = 1)
{
    __tagQdDeviceNetParam device;
    // Comes before the fields are set, so that those not named below hold zero and not leftover
    // stack bytes.
    qd::zeroFill(device);
    device.vendor = static_cast<__enumQdVenderType>(vendor);
    device.deviceType = QD_DEVICE_TYPE_IPC;
    qd::writeText(device.address, address);
    qd::writeText(device.name, name);
    qd::writeText(device.mac, "mac-" + name);
    device.port = 6858;
    device.channelCount = channels;
    return device;
}

// Hands a report to the searcher as the relay does: a heap copy the slot
// releases.
void arrive(NetDeviceSearcher& searcher, const __tagQdDeviceNetParam& device)
{
    // A plain call runs the slot before arrive returns, so tests using it need neither the SDK nor
    // an event loop.
    searcher.onDeviceNetParamReceived(dev_req_search_device_found, 1, new QD_DEVICE_NET_PARAM(device));
}

// Gives each entry as name/vendor in list order, so one comparison shows which answer was kept,
// from whom and at which place.
std::vector<std::string> names(const NetDeviceSearcher& searcher)
{
    std::vector<std::string> out;
    for (QD_DEVICE_NET_PARAM* device : searcher.devices())
        out.push_back(qd::readText(device->name) + "/" + std::to_string(device->vendor));
    return out;
}

// Counts the recorded plug-in calls whose entry name matches exactly, whatever their arguments.
int countCalls(TestPluginControl& plugin, const std::string& entry)
{
    int n = 0;
    for (const PluginCall& call : plugin.calls())
        n += call.entry == entry ? 1 : 0;
    return n;
}

} // namespace

// Each row feeds its answers in order. With ONVIF first, "o" is stored and "m" then replaces it:
// one entry, one searchOne, one deviceProtocolEdited. With the maker first, the ONVIF answer is
// dropped and nothing is edited.
TEST(NetDeviceSearch, MakersAnswerWinsWhateverTheOrder)
{
    const std::string onvif = std::to_string(QD_VENDER_ONVIF);
    const std::string maker = std::to_string(QD_VENDER_QUENDRA);
    // kept lists the expected entries in order, and edited is how often an entry is expected to be
    // replaced.
    struct Row {
        const char* why;
        std::vector<__tagQdDeviceNetParam> answers;
        std::vector<std::string> kept;
        int edited;
    };
    const Row rows[] = {
        {"ONVIF first", {answer(QD_VENDER_ONVIF, "10.0.0.2", "o"), answer(QD_VENDER_QUENDRA, "10.0.0.2", "m")},
         {"m/" + maker}, 1},
        {"maker first", {answer(QD_VENDER_QUENDRA, "10.0.0.2", "m"), answer(QD_VENDER_ONVIF, "10.0.0.2", "o")},
         {"m/" + maker}, 0},
        {"same vendor twice", {answer(QD_VENDER_QUENDRA, "10.0.0.2", "a"), answer(QD_VENDER_QUENDRA, "10.0.0.2", "b")},
         {"a/" + maker}, 0},
        {"two ONVIF", {answer(QD_VENDER_ONVIF, "10.0.0.2", "a"), answer(QD_VENDER_ONVIF, "10.0.0.2", "b")},
         {"a/" + onvif}, 0},
        // Addresses match exactly, byte for byte.
        {"other addresses", {answer(QD_VENDER_ONVIF, "10.0.0.2", "a"), answer(QD_VENDER_QUENDRA, "10.0.0.20", "b")},
         {"a/" + onvif, "b/" + maker}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A new searcher for each row, since the rows reuse the same address and a kept entry
        // would merge with the next row's answers. The spies must exist before the first arrival.
        NetDeviceSearcher searcher;
        QSignalSpy one(&searcher, &NetDeviceSearcher::searchOne);
        QSignalSpy edited(&searcher, &NetDeviceSearcher::deviceProtocolEdited);
        for (const auto& device : row.answers)
            arrive(searcher, device);
        EXPECT_EQ(row.kept, names(searcher));
        // searchOne announces new entries only: two answers for one address give one signal, two
        // addresses give two.
        EXPECT_EQ(static_cast<int>(row.kept.size()), one.count());
        EXPECT_EQ(row.edited, edited.count());
        if (row.edited > 0) {
            // The signal carries the pointer that now stands in the list, so a receiver can match
            // it to an entry.
            EXPECT_EQ(searcher.devices().front(), edited[0][0].value<QD_DEVICE_NET_PARAM*>())
                << "the entry keeps its place";
        }
    }
}

TEST(NetDeviceSearch, FoundListIsBounded)
{
    NetDeviceSearcher searcher;
    // Every address is a different string, so no two answers merge and the last ten meet a full
    // list. They need not be complete IP addresses, as they are compared as text.
    for (size_t i = 0; i < NetDeviceSearcher::kMaxFound + 10; ++i)
        arrive(searcher, answer(QD_VENDER_QUENDRA, "10.1." + std::to_string(i), "d"));
    EXPECT_EQ(NetDeviceSearcher::kMaxFound, searcher.devices().size());
    // A known address still takes the maker's answer when the list is full.
    arrive(searcher, answer(QD_VENDER_QUENDRA, "10.1.0", "again"));
    EXPECT_EQ(NetDeviceSearcher::kMaxFound, searcher.devices().size());
    searcher.clear();
    EXPECT_TRUE(searcher.devices().empty());
}

TEST(NetDeviceSearch, ThroughTheSdkOneEndPerSearchAndTheModelAfterTheLast)
{
    // Declared first and so destroyed last: the client, the model and its tester all go while the
    // SDK is still up.
    SdkRun sdk;
    ASSERT_EQ(0, sdk.initResult());
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    // The device 10.0.0.1 is configured already.
    yqtest::TestClient client(yqtest::deviceContent(1, 1));
    // The model is not handed a searcher, yet it shows this one's results, so the searches must be
    // started on the locator's object.
    NetDeviceSearcher* searcher = yqNetDeviceSearcher();
    NetDeviceModel model;
    // Checks the model's signals and indexes on each change and aborts the program at the first
    // broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // A search of an earlier round is still shown while the next runs.
    plugin.setFoundDevices({answer(QD_VENDER_QUENDRA, "10.0.0.9", "old", 2)}, When::Later);
    // The answers come later from the plug-in's own threads, so the spy is set up before the
    // search starts and the test waits on its count.
    QSignalSpy finished(searcher, &NetDeviceSearcher::searchFinished);
    searcher->searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_QUENDRA, 0);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(1, model.rowCount());
    // Row headers count from one and have a space on either side: section 0 reads " 1 ".
    EXPECT_EQ(QStringLiteral(" 1 "), model.headerData(0, Qt::Vertical).toString());

    plugin.setFoundDevices({answer(QD_VENDER_QUENDRA, "10.0.0.1", "configured", 4),
                            answer(QD_VENDER_QUENDRA, "10.0.0.3", "new", 2)},
                           When::Later);
    searcher->clear();
    // Drops the finish of the first search. Without this the count would still be 1 and the wait
    // below would return while the new searches run.
    finished.clear();
    searcher->searchDevice();
    EXPECT_TRUE(searcher->isSearching());
    EXPECT_EQ(1, model.rowCount()) << "rows are copies, untouched by clear";
    // The ONVIF search has no LAN search of its own and ends at once; the
    // model waits for the second end.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_FALSE(searcher->isSearching());
    // Gives a second finish that is still queued the chance to arrive before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(1, finished.count()) << "one finish for the two searches";
    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ(QStringLiteral("configured"), model.data(model.index(0, 0)).toString());
    EXPECT_EQ(QStringLiteral("Yes"), model.data(model.index(0, 4)).toString());
    EXPECT_EQ(QStringLiteral("No"), model.data(model.index(1, 4)).toString());
    EXPECT_EQ(QStringLiteral("mac-new"), model.data(model.index(1, 5)).toString());

    model.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(QStringLiteral("10.0.0.3"), model.data(model.index(0, 2)).toString());
    model.sort(4, Qt::AscendingOrder);
    EXPECT_EQ(QStringLiteral("10.0.0.3"), model.data(model.index(0, 2)).toString()) << "column 4 does not sort";
    // No row is ticked yet, so true has to return unticked rows as well for index 1 to exist. The
    // pointer leads to the model's own row, which is why the tick shows in the statistics.
    model.getCheckedDevices(true)[1]->checked = true;
    int total = 0;
    int checked = 0;
    int channels = 0;
    model.getStatisticData(total, checked, channels);
    EXPECT_EQ(2, total);
    EXPECT_EQ(1, checked);
    EXPECT_EQ(6, channels) << "unticked rows count too";
    // One start for the first search and one for the second call, whose ONVIF half never reaches
    // the plug-in.
    EXPECT_EQ(2, countCalls(plugin, "QdStartSearchDevice"));
    // Runs while the SDK is still alive, as the locals go only after this statement. The searcher
    // pointer is not used again.
    YqLogic::instance()->unInit();
}

TEST(NetDeviceSearch, ASearcherGoneWithOpenSearchesClosesThem)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    // The plug-in holds its answers back for good, so both searches are certain to be open when
    // the searcher goes.
    plugin.setFoundDevices({answer(QD_VENDER_QUENDRA, "10.0.0.4", "late")}, When::Never);
    {
        // The inner scope destroys the searcher before the SDK, so its destructor has to close the
        // handles itself.
        NetDeviceSearcher searcher;
        searcher.searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_QUENDRA, 0);
        searcher.searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_QUENDRA, 0);
        ASSERT_TRUE(searcher.isSearching());
    }
    // The plug-in's search stops with the last handle; nothing is left
    // to report into the searcher.
    EXPECT_EQ(1, countCalls(plugin, "QdStopSearchDevice"));
    // Runs what is still queued, so a report aimed at the destroyed searcher would surface here.
    QCoreApplication::processEvents();
}

// std::sort needs a strict weak order; a sorter that calls equal addresses "before" each other may
// make it read outside the range.
TEST(NetDeviceSearch, DeviceSorterIsAStrictOrder)
{
    const QD_DEVICE_NET_PARAM a = answer(QD_VENDER_QUENDRA, "10.0.0.10", "a");
    const QD_DEVICE_NET_PARAM b = answer(QD_VENDER_QUENDRA, "10.0.0.9", "b");
    EXPECT_FALSE(deviceSorter(&a, &a)) << "equal addresses are not before each other";
    EXPECT_TRUE(deviceSorter(&a, &b)) << "byte-wise, not numeric";
    EXPECT_FALSE(deviceSorter(&b, &a));
    // A long run of equal elements is where a comparator that is not strict goes wrong. Since a
    // sorts before b, the single b must end up last.
    std::vector<const QD_DEVICE_NET_PARAM*> many(100, &a);
    many.push_back(&b);
    std::sort(many.begin(), many.end(), deviceSorter);
    EXPECT_EQ(&b, many.back());
}
