// Qt-typed records passed between the client libraries. They never cross to
// a peer outside the client, so their layout is the compiler's; copying a
// record copies every field.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include <qd/QdRecords.h>
#include <yq/YqTypes.h>

class CTreeNodeInfo;

namespace YQ {

// What a page reports about itself; returned by value. The int fields and
// the 8 bytes are not set by any constructor in the interface; they start
// at zero here so copies never read indeterminate values.
struct _PageData {
    int pageType = 0;              // PageType
    QString name;                  // tab or window title
    int tabKind = 0;               // live view page: 0 live, 1 playback
    int layoutType = 0;            // __enumQdViewLayoutType of the page's view
    uint8_t reserved[8] = {};      // filled by no page; copied with the record
    CTreeNodeInfo* viewNode = nullptr;
    bool carousel = false;         // a view carousel is running
    bool independentWindow = true; // the page may move into a window of its own
};

// One export task of the export queue.
struct _EXPORT_TASK {
    QString TaskName;
    QString SavePath;
    QString FullFileName;          // empty until the task starts
    int TaskType = 0;              // 1 one record piece, 2 a time range
    QD_RECORD_ELEMENT_PARAM RecordParam{}; // the piece of a type-1 task
    QD_CHANNEL_PARAM ChannelParam{};
    __tagQdDeviceParam DeviceParam[2]{};   // the devices that reach the channel
    int DeviceCount = 0;           // valid records in DeviceParam (1 or 2)
    uint32_t CreateTime = 0;       // seconds since 1970
    uint32_t StartTime = 0;
    uint32_t StopTime = 0;
    uint32_t CurrentTime = 0;      // stamp of the last block written; 0 before the first
    TaskState State = WaitingState;
    TaskErrorType ErrorType = NoError;
    // Stretches of a time range that no recording covers, found before
    // the download starts (seconds since 1970, both ends included).
    std::vector<std::pair<uint32_t, uint32_t>> LeftOut;
};

// A row of the found-device table; the model owns it.
struct _NetDeviceInfo {
    __tagQdDeviceNetParam device{};
    bool checked = false;
};

// A row of the added-device table. The node belongs to the shared device
// tree, never to the row.
struct _DeviceInfo {
    CTreeNodeInfo* node = nullptr;
    bool checked = false;
};

} // namespace YQ
