/*
 * Builds managers and models on demand behind one instance and deletes them again. At load time it
 * hands ModelServices two functions that lead back through the instance to the thumbnail loader
 * and the skin. init() registers types and resources before it starts the language manager, and
 * the three tree models take their trees from CClient when first requested. unInit() empties slots
 * that later requests fill anew, while ReleaseInstance() ends the instance itself.
 */
#include "LmLogic.h"

#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "LanguageMgr.h"
#include "RecordMgr.h"
#include "SkinMgr.h"

#include <DialogService.h>
#include <ModelServices.h>
#include <PlayController.h>
#include <RecordFindModel.h>
#include <RecordPicLoader.h>
#include <SummaryModel.h>
#include <VideoModel.h>
#include <ViewGroupModel.h>
#include <YqMetaTypes.h>

#include <sharedata/CClient.h>

#include <QApplication>
#include <QResource>

LmLogic* LmLogic::_instance = nullptr;

namespace {

// The skin manager is looked up for each icon, so a replaced LmLogic instance is picked up without
// registering again.
QIcon skinIcon(const QString& dir, const QString& file)
{
    return lmSkinMgr()->getIcon(dir, file, QSize(), -1, -1);
}

// The record holders and tree models built into this library ask its
// thumbnail loader and skin.
struct ServicesRegistration {
    ServicesRegistration()
    {
        // Function addresses are passed, not objects, so neither the loader nor the skin manager
        // has to exist during static initialization.
        ModelServices::setPicLoaderSource(&lmRecordPicLoader);
        ModelServices::setIconSource(&skinIcon);
    }
};
const ServicesRegistration g_servicesRegistration;

// T must be a complete type here for its destructor to run, which is why the header of each owned
// class is included above. Nulling the pointer lets the accessor build a new object later.
template <typename T>
void deleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

template <typename T>
T* created(T*& object)
{
    // The null parent leaves LmLogic as the sole owner; a Qt parent would delete the object a
    // second time.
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
    // The record holders and models go before the skin manager and thumbnail loader that serve
    // them.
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
    // Comes after the deletions, so no owned object is left that could still read from the
    // resource file.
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
    // Cleared before the deletion, so a call to instance() from one of the destructors does not
    // return the object being torn down; it builds a new one.
    _instance = nullptr;
    delete old;
}

QString LmLogic::resourcePath()
{
    // Registering and unregistering have to name the same path. applicationDirPath() needs a live
    // application object, at release as well as in init().
    return QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc";
}

bool LmLogic::init(QApplication* app)
{
    // Queued connections look argument types up by name; the names registered here leave out the
    // QD prefix.
    qRegisterMetaType<QD::TabType>("TabType");
    qRegisterMetaType<QD::StateType>("StateType");
    qRegisterMetaType<QD::PlayControlType>("PlayControlType");
    const QString path = resourcePath();
    if (!QResource::registerResource(path)) {
        DialogMessage box = DialogMessage::withStandard(QMessageBox::Critical, tr("Critical Error"),
                                                        tr("Register Resource Failed!") + path, QMessageBox::Ok);
        box.defaultButton = 0;
        DialogService::current().ask(nullptr, box);
        return false;
    }
    // The translators load from ":/" paths, so the resource file has to be registered first. After
    // a failed registration the language is not set up.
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
    // The constructor takes an additional argument, so created() cannot build this model.
    if (_recordFindModel == nullptr)
        _recordFindModel = new RecordFindModel(false, nullptr);
    return _recordFindModel;
}

RecordMgr* LmLogic::recordMgr()
{
    return created(_recordMgr);
}

// The trees are attached once, at creation, and only when the client object
// exists then.
SummaryModel* LmLogic::summaryModel()
{
    // A model made while there was no client is returned as it is; this accessor tries for a tree
    // again only after unInit() has deleted the model.
    if (_summaryModel != nullptr)
        return _summaryModel;
    _summaryModel = new SummaryModel(nullptr);
    if (CClient* client = CClient::GetInstence()) {
        CTreeNodeInfo* tree = client->GetDeviceTree();
        // The device tree passes through createMoreNode() before the model receives it;
        // videoModel() hands over the client's device tree without this step.
        SummaryModel::createMoreNode(tree);
        _summaryModel->reSetSummaryTreeNode(tree);
    }
    return _summaryModel;
}

VideoModel* LmLogic::videoModel()
{
    if (_videoModel != nullptr)
        return _videoModel;
    _videoModel = new VideoModel(nullptr);
    if (CClient* client = CClient::GetInstence())
        _videoModel->reSetDeviceTreeNode(client->GetDeviceTree());
    return _videoModel;
}

ViewGroupModel* LmLogic::viewGroupModel()
{
    if (_viewGroupModel != nullptr)
        return _viewGroupModel;
    _viewGroupModel = new ViewGroupModel(nullptr);
    if (CClient* client = CClient::GetInstence())
        _viewGroupModel->reSetViewGroupTreeNode(client->GetViewGroupTree());
    return _viewGroupModel;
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

// Like the other lm functions, this creates the LmLogic instance when there is none, but does not
// run init(). Pointers obtained earlier do not survive unInit() or ReleaseInstance(), so callers
// should ask again.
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

SummaryModel* lmSummaryModel()
{
    return LmLogic::instance()->summaryModel();
}

VideoModel* lmVideoModel()
{
    return LmLogic::instance()->videoModel();
}

ViewGroupModel* lmViewGroupModel()
{
    return LmLogic::instance()->viewGroupModel();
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
