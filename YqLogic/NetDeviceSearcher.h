// LAN device searches through the client SDK, one per vendor protocol. The
// answers are copied on the SDK's threads and collected on the GUI thread,
// and a device that answers to both protocols is kept once, with the
// maker's protocol.
#pragma once

#include "QdEventHelper.h"
#include "YqLogicGlobal.h"

#include <QObject>

#include <qd/QdRecords.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class NetDeviceSearcher;

// What the searches' contexts share with their searcher; cleared when the
// searcher goes, so a late report touches nothing.
struct NetDeviceSearchLink {
    std::mutex mutex;
    NetDeviceSearcher* searcher = nullptr;
};

// The user pointer of one open search; freed by the search's end report.
struct NetDeviceSearchContext {
    std::shared_ptr<NetDeviceSearchLink> link;
    std::atomic<int> handle{0};
};

class YQLOGIC_EXPORT NetDeviceSearcher : public QObject {
    Q_OBJECT
public:
    // At most this many devices are kept from the searches' answers.
    static constexpr size_t kMaxFound = 4096;

    explicit NetDeviceSearcher(QObject* parent = nullptr);
    // Closes the open searches first; their late reports are dropped.
    ~NetDeviceSearcher() override;

    // An ONVIF search, then one of the maker's protocol.
    int searchDevice();
    int searchDevice(QD_DEVICE_TYPE type, QD_VENDER_TYPE vendor, int option);
    bool isSearching() const { return !_searches.empty(); }
    // Frees the found records; open searches stay open.
    void clear();
    // The records stay the searcher's, valid until clear or destruction.
    std::vector<QD_DEVICE_NET_PARAM*> devices() const;
    bool canAdd(const QD_DEVICE_NET_PARAM* device) const;
    bool isMySelf(const QD_DEVICE_NET_PARAM* device) const;
    // True when the record must not be appended: its address is listed
    // already (an ONVIF entry is replaced by the maker's answer).
    bool isDeviceAdded(const QD_DEVICE_NET_PARAM* device);

    // The SDK's report callback; runs on an SDK thread.
    static int deviceParamCallback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);

signals:
    void searchOne(QD_DEVICE_NET_PARAM* device);
    void searchFinished();
    void deviceProtocolEdited(QD_DEVICE_NET_PARAM* device);

public slots:
    void onDeviceNetParamReceived(int reqType, int handle, QD_DEVICE_NET_PARAM* deviceNetParam);

private:
    QdEventHelper _eventHelper;
    std::vector<std::unique_ptr<QD_DEVICE_NET_PARAM>> _devices;
    std::map<int, bool> _searches;
    // Address text of each found record, to its place in the list.
    std::unordered_map<std::string, size_t> _byAddress;
    std::shared_ptr<NetDeviceSearchLink> _link;
    bool _destroying = false;
};

// True when a's address text is byte-wise before b's.
YQLOGIC_EXPORT bool deviceSorter(const QD_DEVICE_NET_PARAM* a, const QD_DEVICE_NET_PARAM* b);
