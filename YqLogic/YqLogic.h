// The client logic's service locator: one process-wide object that creates
// the models and managers on first use, hands them out through the yq
// accessors and deletes them at log-out. The record manager and the play
// controller exist once per view and go with the view. GUI thread only, but
// for the record managers' validity check, which the search-result thread
// uses.
#pragma once

#include "YqLogicGlobal.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QApplication;

class AddedDeviceModel;
class CTreeNodeInfo;
class AlarmMgr;
class AlarmModel;
class EMapTree;
class ExportModel;
class LanguageMgr;
class NetDeviceModel;
class NetDeviceSearcher;
class PlayController;
class RecordFindModel;
class RecordMgr;
class RecordPicLoader;
class SkinMgr;
class SummaryListModel;
class SummaryModel;
class VideoListModel;
class VideoModel;
class ViewGroupListModel;
class ViewGroupModel;

class YQLOGIC_EXPORT YqLogic : public QObject
{
    Q_OBJECT

public:
    static YqLogic* instance();
    static void ReleaseInstance();

    // Registers the meta types of the queued signals and installs the
    // translations; always true.
    bool init(QApplication* app);
    // Log-out: deletes everything but the language and skin managers.
    void unInit();

    // Process-wide objects.
    AlarmMgr* alarmMgr();
    AlarmModel* alarmModel();
    LanguageMgr* languageMgr();
    RecordFindModel* recordFindModel();
    // The tree models are bound to the login's trees when a client object
    // exists; the summary model first adds its items to the device tree.
    SummaryModel* summaryModel();
    // Shows a changed device tree in the summary model, when one was made
    // (making it would add its items to the tree).
    void rebindSummaryModel(CTreeNodeInfo* root);
    VideoModel* videoModel();
    ViewGroupModel* viewGroupModel();
    SummaryListModel* summaryListModel();
    VideoListModel* videoListModel();
    // Bound to a copy of the view-group tree.
    ViewGroupListModel* viewGroupListModel();
    SkinMgr* skinMgr();
    RecordPicLoader* recordPicLoader();
    ExportModel* exportModel();
    EMapTree* eMapTree();
    NetDeviceSearcher* netDeviceSearcher();
    NetDeviceModel* netDeviceModel();
    AddedDeviceModel* addedDeviceModel();

    // Per-view objects; a null view deletes every object of the kind.
    RecordMgr* recordMgr(QObject* view);
    PlayController* playController(QObject* view);
    void deleteRecordMgr(QObject* view);
    void deletePlayController(QObject* view);

    // True while the manager is one of those held. Any thread.
    bool isRecordMgrInstanceValid(RecordMgr* mgr);
    // Runs deliver on the manager while it is held, with no record manager
    // deleted meanwhile; false (deliver not run) when it is gone or the
    // locator is. Any thread.
    static bool withValidRecordMgr(RecordMgr* mgr, const std::function<void(RecordMgr*)>& deliver);

    static YqLogic* _instance;

public slots:
    void onViewDestroyed(QObject* view);

private:
    YqLogic();
    ~YqLogic() override;

    void deleteSharedObjects();
    void watchView(QObject* view);

    AlarmMgr* _alarmMgr = nullptr;
    AlarmModel* _alarmModel = nullptr;
    LanguageMgr* _languageMgr = nullptr;
    RecordFindModel* _recordFindModel = nullptr;
    std::map<QObject*, RecordMgr*> _recordMgrs;
    SummaryModel* _summaryModel = nullptr;
    VideoModel* _videoModel = nullptr;
    ViewGroupModel* _viewGroupModel = nullptr;
    SummaryListModel* _summaryListModel = nullptr;
    VideoListModel* _videoListModel = nullptr;
    ViewGroupListModel* _viewGroupListModel = nullptr;
    SkinMgr* _skinMgr = nullptr;
    RecordPicLoader* _recordPicLoader = nullptr;
    std::map<QObject*, PlayController*> _playControllers;
    ExportModel* _exportModel = nullptr;
    EMapTree* _eMapTree = nullptr;
    NetDeviceSearcher* _netDeviceSearcher = nullptr;
    NetDeviceModel* _netDeviceModel = nullptr;
    AddedDeviceModel* _addedDeviceModel = nullptr;
};

// Accessors: each calls the member of the same name on YqLogic::instance().
YQLOGIC_EXPORT AlarmMgr* yqAlarmMgr();
YQLOGIC_EXPORT AlarmModel* yqAlarmModel();
YQLOGIC_EXPORT LanguageMgr* yqLanguageMgr();
YQLOGIC_EXPORT RecordFindModel* yqRecordFindModel();
YQLOGIC_EXPORT RecordMgr* yqRecordMgr(QObject* view);
YQLOGIC_EXPORT SummaryModel* yqSummaryModel();
YQLOGIC_EXPORT VideoModel* yqVideoModel();
YQLOGIC_EXPORT ViewGroupModel* yqViewGroupModel();
YQLOGIC_EXPORT SummaryListModel* yqSummaryListModel();
YQLOGIC_EXPORT VideoListModel* yqVideoListModel();
YQLOGIC_EXPORT ViewGroupListModel* yqViewGroupListModel();
YQLOGIC_EXPORT SkinMgr* yqSkinMgr();
YQLOGIC_EXPORT RecordPicLoader* yqRecordPicLoader();
YQLOGIC_EXPORT PlayController* yqPlayController(QObject* view);
YQLOGIC_EXPORT ExportModel* yqExportModel();
YQLOGIC_EXPORT EMapTree* yqEMapTree();
YQLOGIC_EXPORT NetDeviceSearcher* yqNetDeviceSearcher();
YQLOGIC_EXPORT NetDeviceModel* yqNetDeviceModel();
YQLOGIC_EXPORT AddedDeviceModel* yqAddedDeviceModel();

// The skin's style sheet, filled by the main window for later windows.
extern YQLOGIC_EXPORT QString g_strStyleSheet;
// Backward playback and the previous-frame step are offered only when set.
extern YQLOGIC_EXPORT bool g_isEnablePlayBackBack;
