// Records as devices and servers send them, arbitrary bytes throughout (text
// fields without their terminator, any times and sizes): an alarm into the
// alarm table, a search result into the record list and into a view's record
// manager, thumbnail bytes into the list, then every cell and every
// time-line question. Nothing may read past a field or a buffer.
#include "AlarmModel.h"
#include "RecordFindModel.h"
#include "RecordMgr.h"
#include "YqLogic.h"

#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A client object whose device and channel the fuzzed GUIDs may name.
void setUp()
{
    static int argc = 1;
    static char name[] = "yqlogic_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    CClientContent content;
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, "d");
    qd::writeText(device.name, "Front door");
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, "c");
    qd::writeText(channel.deviceGuid, "d");
    std::memset(channel.name, 'n', sizeof(channel.name));  // no terminator
    content.devices.push_back(device);
    content.channels.push_back(channel);
    CClient::CreateInstence()->SetContent(content);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

template <typename T>
bool take(const uint8_t*& data, size_t& size, T& out)
{
    if (size < sizeof(T))
        return false;
    std::memcpy(&out, data, sizeof(T));
    data += sizeof(T);
    size -= sizeof(T);
    return true;
}

void readAll(QAbstractItemModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            model.data(index, Qt::DisplayRole);
            model.flags(index);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        setUp();
        ready = true;
    }
    __tagQdAlarmData alarm;
    if (!take(data, size, alarm))
        return 0;
    AlarmModel alarms;
    alarms.addAlarm(&alarm);
    readAll(alarms);

    QD_RECORD_PARAM result;
    qd::zeroFill(result);
    if (!take(data, size, result.ChannelGuid))
        return 0;
    std::vector<__tagQdRecordElementParam> elements;
    __tagQdRecordElementParam element;
    while (elements.size() < 64 && take(data, size, element)) {
        element.PictureInfo.PictureData = nullptr;
        elements.push_back(element);
    }
    result.count = static_cast<int32_t>(elements.size());
    result.elements = elements.empty() ? nullptr : elements.data();

    RecordFindModel list(false);
    searchRecordsResultCallback(&result, &list);
    // As when the last channel of a search has answered.
    emit list.setRecordsFinished();
    readAll(list);
    // What is left of the input is a thumbnail for every row.
    for (int row = 0; row < list.rowCount(); ++row)
        list.setRecordPicBuffer(row, reinterpret_cast<const char*>(data), static_cast<int>(size));

    QObject view;
    RecordMgr* mgr = yqRecordMgr(&view);
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    std::memcpy(channel.guid, result.ChannelGuid, std::min(sizeof(channel.guid), sizeof(result.ChannelGuid)));
    std::vector<QD_CHANNEL_PARAM*> channels = {&channel};
    mgr->setChannelPtrVector(&channels);
    mgr->setSelectedChannel(&channel);
    searchRecordResultCallback(&result, mgr);
    QCoreApplication::processEvents();
    __enumQdRecordType type;
    __enumQdRecordMode mode;
    for (const __tagQdRecordElementParam& piece : elements) {
        for (unsigned int t : {piece.StartTime, piece.StopTime, piece.StartTime + (piece.StopTime - piece.StartTime) / 2}) {
            for (int find = RecordMgr::FindContaining; find <= RecordMgr::FindLast; ++find)
                mgr->findRecordTime(QDateTime::fromSecsSinceEpoch(t), static_cast<RecordMgr::FindType>(find));
            mgr->lock();
            mgr->recordTypeAtThisTime(type, mode, t, true);
            mgr->recordTypeAtThisTime(type, mode, t, false);
            mgr->recordTypeAtThisTime(type, mode, t, piece.ChannelGuid);
            mgr->alarmInTimeRange(piece.StartTime, piece.StopTime, false);
            mgr->hasRecordInTimeRange(QDateTime::fromSecsSinceEpoch(piece.StartTime),
                                      QDateTime::fromSecsSinceEpoch(piece.StopTime));
            mgr->unlock();
        }
    }
    mgr->aDateTimeHavingRecord(nullptr);
    return 0;
}
