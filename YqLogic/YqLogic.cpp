#include "YqLogic.h"

#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "ExportModel.h"
#include "LanguageMgr.h"
#include "PlayController.h"
#include "RecordFindModel.h"
#include "RecordMgr.h"
#include "RecordPicLoader.h"
#include "YqMetaTypes.h"

#include <QApplication>

#include <mutex>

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
    static std::recursive_mutex mutex;
    return mutex;
}

template <typename T>
void deleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

template <typename T>
T* created(T*& object)
{
    if (object == nullptr)
        object = new T(nullptr);
    return object;
}

} // namespace

YqLogic::YqLogic() : QObject(nullptr)
{
}

YqLogic::~YqLogic()
{
    deleteSharedObjects();
    deleteAndClear(_languageMgr);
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
        _instance = nullptr;
    }
    delete old;
}

bool YqLogic::init(QApplication* app)
{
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
    deleteRecordMgr(nullptr);
    deletePlayController(nullptr);
    deleteAndClear(_exportModel);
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
    if (_recordFindModel == nullptr)
        _recordFindModel = new RecordFindModel(false, nullptr);
    return _recordFindModel;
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
    if (view != nullptr)
        connect(view, &QObject::destroyed, this, &YqLogic::onViewDestroyed, Qt::UniqueConnection);
}

RecordMgr* YqLogic::recordMgr(QObject* view)
{
    auto it = _recordMgrs.find(view);
    if (it != _recordMgrs.end())
        return it->second;
    auto* mgr = new RecordMgr(nullptr);
    {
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
    if (_instance == nullptr || !_instance->isRecordMgrInstanceValid(mgr))
        return false;
    deliver(mgr);
    return true;
}

void YqLogic::onViewDestroyed(QObject* view)
{
    if (view == nullptr)
        return;
    deleteRecordMgr(view);
    deletePlayController(view);
}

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

RecordMgr* yqRecordMgr(QObject* view)
{
    return YqLogic::instance()->recordMgr(view);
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
