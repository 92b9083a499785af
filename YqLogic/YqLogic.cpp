/*
 * Creates the library's shared models and managers on first request, owns them and deletes them in
 * a set order. Most exist once; record managers and play controllers exist once per view object
 * and go when that view is destroyed. The yq functions at the end lead through instance() to the
 * matching getter. Record managers are also reached from the thread that delivers search results,
 * so their map and the instance pointer are guarded by one mutex, and withValidRecordMgr() holds
 * it for the whole delivery.
 */
#include "YqLogic.h"

#include "AddedDeviceModel.h"
#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "EMapTree.h"
#include "ExportModel.h"
#include "LanguageMgr.h"
#include "ModelServices.h"
#include "NetDeviceModel.h"
#include "NetDeviceSearcher.h"
#include "PlayController.h"
#include "RecordFindModel.h"
#include "RecordMgr.h"
#include "RecordPicLoader.h"
#include "SkinMgr.h"
#include "SummaryListModel.h"
#include "SummaryModel.h"
#include "VideoListModel.h"
#include "VideoModel.h"
#include "ViewGroupListModel.h"
#include "ViewGroupModel.h"
#include "YqMetaTypes.h"

#include <QApplication>

#include <sharedata/CClient.h>

#include <mutex>

// A plain pointer, so nothing deletes the instance at program end unless ReleaseInstance() is
// called.
YqLogic* YqLogic::_instance = nullptr;
QString g_strStyleSheet;
bool g_isEnablePlayBackBack = false;

namespace {

// Guards the instance pointer and the map of record managers against the
// thread that delivers search results. Recursive: a delivery asks the
// validity check while it holds it. A standard mutex, which the race
// detector understands (Qt's own is invisible to it).
std::recursive_mutex& recordMgrMutex()
{
    // A local static is built on first use, so the mutex exists however early the first caller
    // comes.
    static std::recursive_mutex mutex;
    return mutex;
}

QIcon skinIcon(const QString& dir, const QString& file)
{
    return yqSkinMgr()->getIcon(dir, file, QSize(), -1, -1);
}

QPixmap skinPixmap(const QString& dir, const QString& file)
{
    return yqSkinMgr()->getPixmap(dir, file, QSize(), -1, -1);
}

// The record holders and tree models ask this library's thumbnail loader
// and skin.
struct ServicesRegistration {
    ServicesRegistration()
    {
        // Only function addresses are handed over, at the time this library's globals are
        // constructed. The loader and the skin manager are created when one of these functions is
        // first called.
        ModelServices::setPicLoaderSource(&yqRecordPicLoader);
        ModelServices::setIconSource(&skinIcon);
        ModelServices::setPixmapSource(&skinPixmap);
    }
};
// The object exists for the side effect of its constructor; nothing reads it.
const ServicesRegistration g_servicesRegistration;

// Setting the pointer to null lets the getters build a new object after unInit(). Deleting a null
// pointer does nothing, so objects that were never requested need no check.
template <typename T>
void deleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

// Serves types whose constructor takes just a parent. The parent is null because the objects are
// deleted by hand in deleteSharedObjects() and the destructor, not through Qt's parent chain.
template <typename T>
T* created(T*& object)
{
    if (object == nullptr)
        object = new T(nullptr);
    return object;
}

CTreeNodeInfo* deviceTree()
{
    CClient* client = CClient::GetInstence();
    return client != nullptr ? client->GetDeviceTree() : nullptr;
}

CTreeNodeInfo* viewGroupTree()
{
    CClient* client = CClient::GetInstence();
    return client != nullptr ? client->GetViewGroupTree() : nullptr;
}

} // namespace

YqLogic::YqLogic() : QObject(nullptr)
{
}

YqLogic::~YqLogic()
{
    // After unInit() this finds null pointers and empty maps, unless something was requested again
    // in between. The language and skin managers are not part of the shared objects: they survive
    // unInit() and go only here.
    deleteSharedObjects();
    deleteAndClear(_languageMgr);
    deleteAndClear(_skinMgr);
}

YqLogic* YqLogic::instance()
{
    if (_instance == nullptr) {
        std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
        _instance = new YqLogic();
    }
    return _instance;
}

void YqLogic::ReleaseInstance()
{
    YqLogic* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
        old = _instance;
        // Once the pointer is cleared, withValidRecordMgr() turns new deliveries away, and taking
        // the lock has waited for one already running. The deletion itself happens outside this
        // lock; deleteRecordMgr() takes it again for the managers.
        _instance = nullptr;
    }
    delete old;
}

bool YqLogic::init(QApplication* app)
{
    // Queued connections look argument types up by the name written in the signal, so the names
    // are registered here without the namespace. For the pointer types only the pointer travels,
    // and the data behind it must live until the slot has run.
    qRegisterMetaType<YQ::TabType>("TabType");
    qRegisterMetaType<YQ::StateType>("StateType");
    qRegisterMetaType<YQ::PlayControlType>("PlayControlType");
    qRegisterMetaType<QD_EVENT_INFO*>("QD_EVENT_INFO*");
    qRegisterMetaType<QD_DEVICE_NET_PARAM*>("QD_DEVICE_NET_PARAM*");
    qRegisterMetaType<QD_RECORD_ELEMENT_PARAM*>("QD_RECORD_ELEMENT_PARAM*");
    languageMgr()->init(app);
    return true;
}

void YqLogic::unInit()
{
    deleteSharedObjects();
}

void YqLogic::deleteSharedObjects()
{
    // The thumbnail loader goes first: stopping it delivers a batch in
    // flight, which needs the record list model it feeds.
    deleteAndClear(_recordPicLoader);
    deleteAndClear(_alarmMgr);
    deleteAndClear(_alarmModel);
    deleteAndClear(_recordFindModel);
    // Null stands for all views, here and for the play controllers below.
    deleteRecordMgr(nullptr);
    deleteAndClear(_summaryModel);
    deleteAndClear(_videoModel);
    deleteAndClear(_viewGroupModel);
    deleteAndClear(_summaryListModel);
    deleteAndClear(_videoListModel);
    deleteAndClear(_viewGroupListModel);
    deletePlayController(nullptr);
    deleteAndClear(_exportModel);
    deleteAndClear(_eMapTree);
    deleteAndClear(_netDeviceSearcher);
    deleteAndClear(_netDeviceModel);
    deleteAndClear(_addedDeviceModel);
}

AlarmMgr* YqLogic::alarmMgr()
{
    return created(_alarmMgr);
}

AlarmModel* YqLogic::alarmModel()
{
    return created(_alarmModel);
}

LanguageMgr* YqLogic::languageMgr()
{
    return created(_languageMgr);
}

RecordFindModel* YqLogic::recordFindModel()
{
    // Created by hand because the constructor takes a further argument ahead of the parent, which
    // created() does not pass.
    if (_recordFindModel == nullptr)
        _recordFindModel = new RecordFindModel(false, nullptr);
    return _recordFindModel;
}

SummaryModel* YqLogic::summaryModel()
{
    if (_summaryModel != nullptr)
        return _summaryModel;
    _summaryModel = new SummaryModel(nullptr);
    if (CTreeNodeInfo* tree = deviceTree()) {
        // The extra nodes are added before the model is given the tree, so it starts from the
        // finished shape. Without a client or tree the model is returned unbound, and later calls
        // do not try again; rebindSummaryModel() can supply the root.
        SummaryModel::createMoreNode(tree);
        _summaryModel->reSetSummaryTreeNode(tree);
    }
    return _summaryModel;
}

void YqLogic::rebindSummaryModel(CTreeNodeInfo* root)
{
    // A model not created yet needs nothing: summaryModel() fetches the current tree when it is
    // first asked.
    if (_summaryModel != nullptr)
        _summaryModel->reSetSummaryTreeNode(root);
}

VideoModel* YqLogic::videoModel()
{
    if (_videoModel != nullptr)
        return _videoModel;
    _videoModel = new VideoModel(nullptr);
    // The tree is fetched only at creation; later calls return the model with whatever root it
    // has.
    _videoModel->reSetDeviceTreeNode(deviceTree());
    return _videoModel;
}

ViewGroupModel* YqLogic::viewGroupModel()
{
    if (_viewGroupModel != nullptr)
        return _viewGroupModel;
    _viewGroupModel = new ViewGroupModel(nullptr);
    // Without a client the root is null, which the model ignores.
    _viewGroupModel->reSetViewGroupTreeNode(viewGroupTree());
    return _viewGroupModel;
}

SummaryListModel* YqLogic::summaryListModel()
{
    return created(_summaryListModel);
}

VideoListModel* YqLogic::videoListModel()
{
    if (_videoListModel != nullptr)
        return _videoListModel;
    _videoListModel = new VideoListModel(nullptr);
    _videoListModel->reSetDeviceTreeNode(deviceTree());
    return _videoListModel;
}

ViewGroupListModel* YqLogic::viewGroupListModel()
{
    if (_viewGroupListModel != nullptr)
        return _viewGroupListModel;
    _viewGroupListModel = new ViewGroupListModel(nullptr);
    // The list model works on a copy of the tree that the tree model edits directly, so unsaved
    // changes in the list do not show there.
    _viewGroupListModel->reSetViewGroupTreeNode(viewGroupTree(), true);
    // A save copies the working tree into the shared one, under the tree
    // model's feet: the tree model is shown the new shape.
    connect(_viewGroupListModel, &ViewGroupListModel::dataSaved, this, [this] {
        // The pointer is looked at when the save happens, not when the connection is made. If no
        // tree model exists by then, viewGroupModel() will read the saved tree itself later.
        if (_viewGroupModel != nullptr)
            _viewGroupModel->reSetViewGroupTreeNode(viewGroupTree());
    });
    return _viewGroupListModel;
}

SkinMgr* YqLogic::skinMgr()
{
    return created(_skinMgr);
}

EMapTree* YqLogic::eMapTree()
{
    if (_eMapTree == nullptr)
        _eMapTree = new EMapTree();
    return _eMapTree;
}

NetDeviceSearcher* YqLogic::netDeviceSearcher()
{
    return created(_netDeviceSearcher);
}

NetDeviceModel* YqLogic::netDeviceModel()
{
    return created(_netDeviceModel);
}

AddedDeviceModel* YqLogic::addedDeviceModel()
{
    return created(_addedDeviceModel);
}

RecordPicLoader* YqLogic::recordPicLoader()
{
    return created(_recordPicLoader);
}

ExportModel* YqLogic::exportModel()
{
    return created(_exportModel);
}

void YqLogic::watchView(QObject* view)
{
    // A view may ask for both a record manager and a play controller, and the unique connection
    // keeps its destruction from being handled twice. Qt can detect the duplicate because the slot
    // is a member function; with a lambda it could not.
    if (view != nullptr)
        connect(view, &QObject::destroyed, this, &YqLogic::onViewDestroyed, Qt::UniqueConnection);
}

RecordMgr* YqLogic::recordMgr(QObject* view)
{
    // Null is an ordinary key here and yields a manager of its own. No destroyed signal covers it,
    // so it lasts until all managers are deleted.
    auto it = _recordMgrs.find(view);
    if (it != _recordMgrs.end())
        return it->second;
    auto* mgr = new RecordMgr(nullptr);
    {
        // The delivering thread may be walking the map in isRecordMgrInstanceValid(), so the
        // insertion has to wait for it.
        std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
        _recordMgrs[view] = mgr;
    }
    watchView(view);
    return mgr;
}

PlayController* YqLogic::playController(QObject* view)
{
    auto it = _playControllers.find(view);
    if (it != _playControllers.end())
        return it->second;
    auto* controller = new PlayController(nullptr);
    // This map needs no lock for deliveries, which look only at the record managers.
    _playControllers[view] = controller;
    watchView(view);
    return controller;
}

void YqLogic::deleteRecordMgr(QObject* view)
{
    // The manager leaves the map and dies under the lock, so a delivery
    // that found it valid has finished with it.
    std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
    if (view == nullptr) {
        for (auto& entry : _recordMgrs)
            delete entry.second;
        _recordMgrs.clear();
        return;
    }
    auto it = _recordMgrs.find(view);
    if (it == _recordMgrs.end())
        return;
    delete it->second;
    _recordMgrs.erase(it);
}

void YqLogic::deletePlayController(QObject* view)
{
    if (view == nullptr) {
        for (auto& entry : _playControllers)
            delete entry.second;
        _playControllers.clear();
        return;
    }
    auto it = _playControllers.find(view);
    if (it == _playControllers.end())
        return;
    delete it->second;
    _playControllers.erase(it);
}

// Compares addresses and never follows the pointer, so it may be asked about a manager that has
// already been deleted.
bool YqLogic::isRecordMgrInstanceValid(RecordMgr* mgr)
{
    if (mgr == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
    for (const auto& entry : _recordMgrs) {
        if (entry.second == mgr)
            return true;
    }
    return false;
}

bool YqLogic::withValidRecordMgr(RecordMgr* mgr, const std::function<void(RecordMgr*)>& deliver)
{
    std::lock_guard<std::recursive_mutex> guard(recordMgrMutex());
    // The check and the delivery share one hold of the lock. If it were released in between,
    // deleteRecordMgr() could delete the manager before deliver() used it. False means that
    // deliver() was not called.
    if (_instance == nullptr || !_instance->isRecordMgrInstanceValid(mgr))
        return false;
    deliver(mgr);
    return true;
}

void YqLogic::onViewDestroyed(QObject* view)
{
    // Null must not get through, because both delete methods take it as an order to delete
    // everything.
    if (view == nullptr)
        return;
    // The view is already inside its QObject destructor here, so its address serves as a map key
    // and nothing more.
    deleteRecordMgr(view);
    deletePlayController(view);
}

// Like the functions below, this creates the instance and the object when they are missing.
// Returned pointers stay owned by YqLogic and must not be kept across unInit() or
// ReleaseInstance().
AlarmMgr* yqAlarmMgr()
{
    return YqLogic::instance()->alarmMgr();
}

AlarmModel* yqAlarmModel()
{
    return YqLogic::instance()->alarmModel();
}

LanguageMgr* yqLanguageMgr()
{
    return YqLogic::instance()->languageMgr();
}

RecordFindModel* yqRecordFindModel()
{
    return YqLogic::instance()->recordFindModel();
}

// The same view gets the same manager on every call until the view is destroyed or the manager is
// deleted.
RecordMgr* yqRecordMgr(QObject* view)
{
    return YqLogic::instance()->recordMgr(view);
}

SummaryModel* yqSummaryModel()
{
    return YqLogic::instance()->summaryModel();
}

VideoModel* yqVideoModel()
{
    return YqLogic::instance()->videoModel();
}

ViewGroupModel* yqViewGroupModel()
{
    return YqLogic::instance()->viewGroupModel();
}

SummaryListModel* yqSummaryListModel()
{
    return YqLogic::instance()->summaryListModel();
}

VideoListModel* yqVideoListModel()
{
    return YqLogic::instance()->videoListModel();
}

ViewGroupListModel* yqViewGroupListModel()
{
    return YqLogic::instance()->viewGroupListModel();
}

// skinIcon() and skinPixmap() come through here, so the first icon a model asks for can create the
// skin manager.
SkinMgr* yqSkinMgr()
{
    return YqLogic::instance()->skinMgr();
}

RecordPicLoader* yqRecordPicLoader()
{
    return YqLogic::instance()->recordPicLoader();
}

PlayController* yqPlayController(QObject* view)
{
    return YqLogic::instance()->playController(view);
}

ExportModel* yqExportModel()
{
    return YqLogic::instance()->exportModel();
}

EMapTree* yqEMapTree()
{
    return YqLogic::instance()->eMapTree();
}

NetDeviceSearcher* yqNetDeviceSearcher()
{
    return YqLogic::instance()->netDeviceSearcher();
}

NetDeviceModel* yqNetDeviceModel()
{
    return YqLogic::instance()->netDeviceModel();
}

AddedDeviceModel* yqAddedDeviceModel()
{
    return YqLogic::instance()->addedDeviceModel();
}
