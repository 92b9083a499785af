/*
 * Fills export task records for one recorded piece or for a stretch of a channel's time, and cuts
 * a long range into such stretches. Both task makers copy their inputs into a new record, then let
 * one shared helper fill in the devices that reach the channel. Nothing is queued here, and a
 * range task is not cut by its maker, so a long range has to go through the cutting first, with
 * one task made for each stretch.
 */
#include "ExportTaskMaker.h"

#include "DeviceConversions.h"

#include <sharedata/CClient.h>

#include <QDateTime>

#include <cstring>

namespace {

constexpr uint32_t kPieceSeconds = 1800;

// Writes the devices and the channel straight into the task and returns how many devices were
// found; 0 without a client or a channel.
int lookUpDevices(const char* channelGuid, YQ::_EXPORT_TASK& task, int room)
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr || channelGuid == nullptr)
        return 0;
    // One byte longer than the most that is copied and zeroed, so even an id that fills all 48
    // bytes stays terminated.
    char guid[49] = {};
    std::memcpy(guid, channelGuid, strnlen(channelGuid, 48));
    return client->GetDeviceParam(guid, task.DeviceParam, room, &task.ChannelParam);
}

} // namespace

YQ::_EXPORT_TASK ExportTaskMaker::pieceTask(const QdRecordElementParam& piece, const QString& taskName,
                                            const QString& savePath)
{
    YQ::_EXPORT_TASK task;
    task.TaskName = taskName;
    task.SavePath = savePath;
    task.CreateTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    task.StartTime = piece.data.StartTime;
    task.StopTime = piece.data.StopTime;
    task.TaskType = 1;
    task.RecordParam = piece.data;
    // The holder keeps its thumbnail; the task never points at it.
    task.RecordParam.PictureInfo.PictureData = nullptr;
    task.DeviceCount = lookUpDevices(piece.data.ChannelGuid, task, 2);
    // A cloud camera is reached directly, not through the server.
    if (task.DeviceCount >= 2 && qd::isP2PDeviceType(task.DeviceParam[1].deviceType))
        task.DeviceCount = lookUpDevices(piece.data.ChannelGuid, task, 1);
    return task;
}

YQ::_EXPORT_TASK ExportTaskMaker::rangeTask(const QString& taskName, const QString& savePath,
                                            const char* channelGuid, uint32_t begin, uint32_t end)
{
    YQ::_EXPORT_TASK task;
    task.TaskName = taskName;
    task.SavePath = savePath;
    task.CreateTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    task.StartTime = begin;
    task.StopTime = end;
    task.TaskType = 2;
    task.DeviceCount = lookUpDevices(channelGuid, task, 2);
    return task;
}

std::vector<ExportTaskMaker::Range> ExportTaskMaker::pieces(uint32_t begin, uint32_t end)
{
    std::vector<Range> out;
    // The subtraction is unsigned: an end before begin wraps to a huge length, passes this test,
    // and then neither the loop nor the tail adds anything.
    if (end - begin <= kPieceSeconds) {
        out.emplace_back(begin, end);
        return out;
    }
    uint32_t a = begin;
    uint32_t z = begin + kPieceSeconds;
    while (z <= end) {
        out.emplace_back(a, z);
        // Both ends belong to a piece, so the next one starts a second later: 0 to 4000 gives
        // 0-1800, 1801-3601 and the tail 3602-4000.
        a = z + 1;
        z = a + kPieceSeconds;
    }
    if (a <= end)
        out.emplace_back(a, end);
    return out;
}
