#include "LmLogic.h"

#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "LanguageMgr.h"
#include "RecordMgr.h"
#include "SkinMgr.h"

#include <ModelServices.h>
#include <PlayController.h>
#include <RecordFindModel.h>
#include <RecordPicLoader.h>
#include <YqMetaTypes.h>

#include <QApplication>
#include <QMessageBox>
#include <QResource>

LmLogic* LmLogic::_instance = nullptr;

namespace {

// The record holders built into this library ask its thumbnail loader.
struct ServicesRegistration {
    ServicesRegistration() { ModelServices::setPicLoaderSource(&lmRecordPicLoader); }
};
const ServicesRegistration g_servicesRegistration;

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

LmLogic::LmLogic() : QObject(nullptr)
{
}

LmLogic::~LmLogic()
{
    deleteAndClear(_alarmMgr);
    deleteAndClear(_alarmModel);
    deleteAndClear(_languageMgr);
    deleteAndClear(_recordFindModel);
    deleteAndClear(_recordMgr);
    deleteAndClear(_summaryModel);
    deleteAndClear(_videoModel);
    deleteAndClear(_viewGroupModel);
    deleteAndClear(_skinMgr);
    deleteAndClear(_recordPicLoader);
    deleteAndClear(_playController);
    QResource::unregisterResource(resourcePath());
}

LmLogic* LmLogic::instance()
{
    if (_instance == nullptr)
        _instance = new LmLogic();
    return _instance;
}

void LmLogic::ReleaseInstance()
{
    LmLogic* old = _instance;
    _instance = nullptr;
    delete old;
}

QString LmLogic::resourcePath()
{
    return QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc";
}

bool LmLogic::init(QApplication* app)
{
    qRegisterMetaType<QD::TabType>("TabType");
    qRegisterMetaType<QD::StateType>("StateType");
    qRegisterMetaType<QD::PlayControlType>("PlayControlType");
    const QString path = resourcePath();
    if (!QResource::registerResource(path)) {
        QMessageBox::critical(nullptr, tr("Critical Error"), tr("Register Resource Failed!") + path, QMessageBox::Ok,
                              QMessageBox::NoButton);
        return false;
    }
    languageMgr()->init(app);
    return true;
}

void LmLogic::unInit()
{
    deleteAndClear(_alarmMgr);
    deleteAndClear(_alarmModel);
    deleteAndClear(_recordFindModel);
    deleteAndClear(_recordMgr);
    deleteAndClear(_summaryModel);
    deleteAndClear(_videoModel);
    deleteAndClear(_viewGroupModel);
    deleteAndClear(_recordPicLoader);
    deleteAndClear(_playController);
}

AlarmMgr* LmLogic::alarmMgr()
{
    return created(_alarmMgr);
}

AlarmModel* LmLogic::alarmModel()
{
    return created(_alarmModel);
}

LanguageMgr* LmLogic::languageMgr()
{
    return created(_languageMgr);
}

RecordFindModel* LmLogic::recordFindModel()
{
    if (_recordFindModel == nullptr)
        _recordFindModel = new RecordFindModel(false, nullptr);
    return _recordFindModel;
}

RecordMgr* LmLogic::recordMgr()
{
    return created(_recordMgr);
}

SkinMgr* LmLogic::skinMgr()
{
    return created(_skinMgr);
}

RecordPicLoader* LmLogic::recordPicLoader()
{
    return created(_recordPicLoader);
}

PlayController* LmLogic::playController()
{
    return created(_playController);
}

AlarmMgr* lmAlarmMgr()
{
    return LmLogic::instance()->alarmMgr();
}

AlarmModel* lmAlarmModel()
{
    return LmLogic::instance()->alarmModel();
}

LanguageMgr* lmLanguageMgr()
{
    return LmLogic::instance()->languageMgr();
}

RecordFindModel* lmRecordFindModel()
{
    return LmLogic::instance()->recordFindModel();
}

RecordMgr* lmRecordMgr()
{
    return LmLogic::instance()->recordMgr();
}

SkinMgr* lmSkinMgr()
{
    return LmLogic::instance()->skinMgr();
}

RecordPicLoader* lmRecordPicLoader()
{
    return LmLogic::instance()->recordPicLoader();
}

PlayController* lmPlayController()
{
    return LmLogic::instance()->playController();
}
