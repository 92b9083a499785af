// The earlier client's service locator: one process-wide object that owns
// every manager and model of the library, creates each on its first request
// and hands them out through member accessors and the lm functions. GUI
// thread only.
#pragma once

#include "LmLogicGlobal.h"

#include <QObject>

class QApplication;

class AlarmMgr;
class AlarmModel;
class LanguageMgr;
class PlayController;
class RecordFindModel;
class RecordMgr;
class RecordPicLoader;
class SkinMgr;
class SummaryModel;
class VideoModel;
class ViewGroupModel;

class LMLOGIC_EXPORT LmLogic : public QObject
{
    Q_OBJECT

public:
    static LmLogic* instance();
    static void ReleaseInstance();

    // Registers the queued signal types and the resource file beside the
    // program, then sets the language up; false (after a message box) when
    // the resource file cannot be registered.
    bool init(QApplication* app);
    // Deletes everything but the language and skin managers.
    void unInit();

    AlarmMgr* alarmMgr();
    AlarmModel* alarmModel();
    LanguageMgr* languageMgr();
    RecordFindModel* recordFindModel();
    RecordMgr* recordMgr();
    SummaryModel* summaryModel();
    VideoModel* videoModel();
    ViewGroupModel* viewGroupModel();
    SkinMgr* skinMgr();
    RecordPicLoader* recordPicLoader();
    PlayController* playController();

    static LmLogic* _instance;

private:
    LmLogic();
    ~LmLogic() override;

    static QString resourcePath();

    AlarmMgr* _alarmMgr = nullptr;
    AlarmModel* _alarmModel = nullptr;
    LanguageMgr* _languageMgr = nullptr;
    RecordFindModel* _recordFindModel = nullptr;
    RecordMgr* _recordMgr = nullptr;
    SummaryModel* _summaryModel = nullptr;
    VideoModel* _videoModel = nullptr;
    ViewGroupModel* _viewGroupModel = nullptr;
    SkinMgr* _skinMgr = nullptr;
    RecordPicLoader* _recordPicLoader = nullptr;
    PlayController* _playController = nullptr;
};

// Each equals LmLogic::instance()-> the accessor of the same stem.
LMLOGIC_EXPORT AlarmMgr* lmAlarmMgr();
LMLOGIC_EXPORT AlarmModel* lmAlarmModel();
LMLOGIC_EXPORT LanguageMgr* lmLanguageMgr();
LMLOGIC_EXPORT RecordFindModel* lmRecordFindModel();
LMLOGIC_EXPORT RecordMgr* lmRecordMgr();
LMLOGIC_EXPORT SummaryModel* lmSummaryModel();
LMLOGIC_EXPORT VideoModel* lmVideoModel();
LMLOGIC_EXPORT ViewGroupModel* lmViewGroupModel();
LMLOGIC_EXPORT SkinMgr* lmSkinMgr();
LMLOGIC_EXPORT RecordPicLoader* lmRecordPicLoader();
LMLOGIC_EXPORT PlayController* lmPlayController();
