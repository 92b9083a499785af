/*
 * Runs device searches through the SDK and gathers their answers into one list without repeated
 * addresses. Each search gets a heap context that the SDK hands back to deviceParamCallback, which
 * passes the report to the event helper under the link's mutex. A queued connection carries it on
 * to onDeviceNetParamReceived, where records are filtered, stored and announced. An open search
 * stays in _searches until its end report is handled, and searchFinished is emitted when the map
 * is empty after such a report.
 */
#include "NetDeviceSearcher.h"

#include <QCoreApplication>
#include <QDebug>

#include <qd/QdClientSDK.h>

namespace {

std::string addressOf(const QD_DEVICE_NET_PARAM* device)
{
    return qd::readText(device->address);
}

} // namespace

NetDeviceSearcher::NetDeviceSearcher(QObject* parent)
    : QObject(parent), _eventHelper(nullptr), _link(std::make_shared<NetDeviceSearchLink>())
{
    _link->searcher = this;
    connect(&_eventHelper, &QdEventHelper::deviceNetParamReceived, this, &NetDeviceSearcher::onDeviceNetParamReceived,
            Qt::QueuedConnection);
}

NetDeviceSearcher::~NetDeviceSearcher()
{
    {
        // Once the pointer is null under the lock, no callback can reach this object. The lock
        // must be given up before the searches are closed: closing waits for running reports, and
        // those may be waiting for this same mutex.
        std::lock_guard<std::mutex> lock(_link->mutex);
        _link->searcher = nullptr;
    }
    // Closing waits until no report of the handle runs; each end report
    // frees its context.
    for (const auto& search : _searches)
        QdSdkCloseSearchDevice(search.first);
    _searches.clear();
    // Copies already posted are only released.
    _destroying = true;
    // Delivers the queued calls now, while the slot can still run and release their records.
    // QObject's own destructor would discard the events and leak the copies.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

int NetDeviceSearcher::searchDevice()
{
    // Both searches are opened before control returns to the event loop, so a quick end report of
    // the first stays queued and cannot empty _searches before the second is entered.
    searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_ONVIF, 0);
    searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_QUENDRA, 0);
    return 0;
}

int NetDeviceSearcher::searchDevice(QD_DEVICE_TYPE type, QD_VENDER_TYPE vendor, int option)
{
    __tagQdDeviceParam filter;
    qd::zeroFill(filter);
    filter.vendor = vendor;
    filter.deviceType = type;
    auto* context = new NetDeviceSearchContext();
    context->link = _link;
    int handle = QdSdkOpenSearchDevice(&filter, option, &NetDeviceSearcher::deviceParamCallback, context);
    if (handle <= 0) {
        // No search was opened, so no end report will come for it.
        qDebug() << "search not opened, vendor:" << vendor;
        delete context;
        return 0;
    }
    context->handle.store(handle);
    _searches[handle] = true;
    qDebug() << "start searching,handle:" << handle;
    return 0;
}

int NetDeviceSearcher::deviceParamCallback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
{
    auto* context = static_cast<NetDeviceSearchContext*>(user);
    if (context == nullptr)
        return 0;
    const int type = result.requestType;
    if (type != dev_req_search_device_found && type != dev_req_search_device_end)
        return 0;
    auto* record = type == dev_req_search_device_found && data != nullptr
                       ? static_cast<QD_DEVICE_NET_PARAM*>(data->records)
                       : nullptr;
    if (type == dev_req_search_device_found && record == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> lock(context->link->mutex);
        if (NetDeviceSearcher* searcher = context->link->searcher)
            searcher->_eventHelper.sendDeviceNetParam(type, context->handle.load(), record);
    }
    // Deleted after the lock's scope has closed, because the context may hold the last reference
    // to the link, and destroying a locked mutex is undefined.
    if (type == dev_req_search_device_end)
        delete context;
    return 0;
}

void NetDeviceSearcher::onDeviceNetParamReceived(int reqType, int handle, QD_DEVICE_NET_PARAM* deviceNetParam)
{
    if (_destroying) {
        QdEventHelper::releaseDeviceNetParam(deviceNetParam);
        return;
    }
    // isDeviceAdded comes last because it may overwrite a stored entry, which must not happen for
    // a record the other checks refuse.
    if (reqType == dev_req_search_device_found && deviceNetParam != nullptr && canAdd(deviceNetParam) &&
        !isMySelf(deviceNetParam) && !isDeviceAdded(deviceNetParam)) {
        if (_devices.size() < kMaxFound) {
            _devices.push_back(std::make_unique<QD_DEVICE_NET_PARAM>(*deviceNetParam));
            // Stores the index of the record just appended, 0 for the first. It stays right
            // because _devices only grows at the end and is cleared together with this map.
            _byAddress.emplace(addressOf(deviceNetParam), _devices.size() - 1);
            emit searchOne(_devices.back().get());
        } else {
            qDebug() << "found list full, device dropped";
        }
    } else if (reqType == dev_req_search_device_end) {
        QdSdkCloseSearchDevice(handle);
        if (_searches.erase(handle) > 0)
            qDebug() << "end searching,handle:" << handle;
        qDebug() << "cur map size:" << _searches.size();
        // With two searches open, the first end report leaves one entry and stays silent; the
        // second leaves none and emits.
        if (_searches.empty())
            emit searchFinished();
    }
    QdEventHelper::releaseDeviceNetParam(deviceNetParam);
}

void NetDeviceSearcher::clear()
{
    _devices.clear();
    _byAddress.clear();
}

std::vector<QD_DEVICE_NET_PARAM*> NetDeviceSearcher::devices() const
{
    std::vector<QD_DEVICE_NET_PARAM*> out;
    for (const auto& device : _devices)
        out.push_back(device.get());
    return out;
}

bool NetDeviceSearcher::canAdd(const QD_DEVICE_NET_PARAM*) const
{
    return true;
}

bool NetDeviceSearcher::isMySelf(const QD_DEVICE_NET_PARAM*) const
{
    return false;
}

bool NetDeviceSearcher::isDeviceAdded(const QD_DEVICE_NET_PARAM* device)
{
    auto it = _byAddress.find(addressOf(device));
    if (it == _byAddress.end())
        return false;
    QD_DEVICE_NET_PARAM* entry = _devices[it->second].get();
    // Overwriting in place keeps the entry's index and pointer valid, and the address key is
    // unchanged. An ONVIF answer followed by a QUENDRA one ends as a single QUENDRA entry; in the
    // reverse order the stored entry stays as it is.
    if (entry->vendor == QD_VENDER_ONVIF && device->vendor == QD_VENDER_QUENDRA) {
        *entry = *device;
        emit deviceProtocolEdited(entry);
    }
    return true;
}

bool deviceSorter(const QD_DEVICE_NET_PARAM* a, const QD_DEVICE_NET_PARAM* b)
{
    return addressOf(a) < addressOf(b);
}
