// The service locator: objects on first use, fresh ones after log-out,
// per-view objects that go with their views, and nothing deleted twice.
#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "ClientWorld.h"
#include "ExportModel.h"
#include "LanguageMgr.h"
#include "PlayController.h"
#include "RecordFindModel.h"
#include "RecordMgr.h"
#include "RecordPicLoader.h"
#include "YqLogic.h"

#include <QApplication>
#include <QPointer>

using namespace yq_test;

namespace {

// Releasing after each test lets the next one start without a locator, even when a fatal assertion
// ended the test early.
class Locator : public ::testing::Test {
protected:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

} // namespace

TEST_F(Locator, SameObjectUntilLogOutThenAFreshOneButTheLanguageManagerStays)
{
    EXPECT_TRUE(YqLogic::instance()->init(qApp));
    // QMetaType::type looks a type up by its name at run time and returns 0 for an unregistered
    // one, so these checks need the registrations to be done by now.
    EXPECT_EQ(QMetaType::type("PlayControlType"), qMetaTypeId<YQ::PlayControlType>());
    EXPECT_NE(0, QMetaType::type("TabType"));
    EXPECT_NE(0, QMetaType::type("StateType"));
    EXPECT_NE(0, QMetaType::type("QD_EVENT_INFO*"));

    // A QPointer turns null when its object is destroyed, so the checks below can see a deletion
    // without touching freed memory.
    QPointer<AlarmMgr> alarmMgr = yqAlarmMgr();
    QPointer<AlarmModel> alarmModel = yqAlarmModel();
    QPointer<RecordFindModel> findModel = yqRecordFindModel();
    QPointer<RecordPicLoader> loader = yqRecordPicLoader();
    QPointer<ExportModel> exportModel = yqExportModel();
    QPointer<LanguageMgr> languageMgr = yqLanguageMgr();
    EXPECT_EQ(alarmMgr.data(), yqAlarmMgr());
    EXPECT_EQ(alarmModel.data(), yqAlarmModel());
    EXPECT_EQ(findModel.data(), yqRecordFindModel());
    EXPECT_EQ(loader.data(), yqRecordPicLoader());
    EXPECT_EQ(exportModel.data(), yqExportModel());
    // The qualified call asks for the QObject owner, not for a model's parent of an index. With no
    // owner, nothing but the locator may delete the model.
    EXPECT_EQ(nullptr, alarmModel->QObject::parent());

    YqLogic::instance()->unInit();
    // The casts only give the list one element type. The pointers are read right after unInit with
    // no event loop in between, so the objects must be deleted at once, not by deleteLater.
    for (QObject* gone : {static_cast<QObject*>(alarmMgr.data()), static_cast<QObject*>(alarmModel.data()),
                          static_cast<QObject*>(findModel.data()), static_cast<QObject*>(loader.data()),
                          static_cast<QObject*>(exportModel.data())})
        EXPECT_EQ(nullptr, gone);
    EXPECT_EQ(languageMgr.data(), yqLanguageMgr());
    // Only non-null is checked: the old model's memory is free again, so a fresh model could get
    // the same address.
    EXPECT_NE(nullptr, yqAlarmModel());

    YqLogic::ReleaseInstance();
    EXPECT_TRUE(languageMgr.isNull());
    // Read directly, because instance() has to supply a locator again after a release. TearDown
    // then releases a second time, which must do no harm.
    EXPECT_EQ(nullptr, YqLogic::_instance);
}

TEST_F(Locator, PerViewObjectsGoWithTheirViewAndUnInitLeavesNothingToDeleteTwice)
{
    // Held by unique_ptr so that each view can be destroyed at a chosen point in the test.
    auto viewA = std::make_unique<QObject>();
    auto viewB = std::make_unique<QObject>();
    QObject bystander;
    QPointer<RecordMgr> recordA = yqRecordMgr(viewA.get());
    QPointer<PlayController> playA = yqPlayController(viewA.get());
    QPointer<RecordMgr> recordB = yqRecordMgr(viewB.get());
    QPointer<PlayController> playB = yqPlayController(viewB.get());
    // The view is the key: the same view gets the same manager, another view gets another.
    EXPECT_EQ(recordA.data(), yqRecordMgr(viewA.get()));
    EXPECT_NE(recordA.data(), recordB.data());
    EXPECT_NE(playA.data(), playB.data());
    EXPECT_TRUE(YqLogic::instance()->isRecordMgrInstanceValid(recordA));

    // Both objects must go during the reset itself, as no events are processed before the checks.
    // The objects of viewB stay, so the clean-up goes by view.
    viewA.reset();
    EXPECT_TRUE(recordA.isNull());
    EXPECT_TRUE(playA.isNull());
    EXPECT_FALSE(recordB.isNull());
    EXPECT_FALSE(playB.isNull());

    // A view that never asked for anything changes nothing when it goes.
    YqLogic::instance()->onViewDestroyed(&bystander);
    EXPECT_FALSE(recordB.isNull());

    // Here the order is turned round: the locator drops the objects while viewB is still alive.
    YqLogic::instance()->unInit();
    EXPECT_TRUE(recordB.isNull());
    EXPECT_TRUE(playB.isNull());
    // The view still goes; its objects are gone already (ASan would see a
    // second delete).
    viewB.reset();

    // After log-out a view gets new objects, and the null view keeps its own
    // until the next log-out.
    auto viewC = std::make_unique<QObject>();
    QPointer<RecordMgr> recordC = yqRecordMgr(viewC.get());
    // The null view is a key like any other, with one manager that is returned again on the next
    // request.
    QPointer<RecordMgr> recordNull = yqRecordMgr(nullptr);
    EXPECT_EQ(recordNull.data(), yqRecordMgr(nullptr));
    // Deleting by view must leave the entry of the null view alone, and the next delete takes that
    // one.
    YqLogic::instance()->deleteRecordMgr(viewC.get());
    EXPECT_TRUE(recordC.isNull());
    EXPECT_FALSE(recordNull.isNull());
    YqLogic::instance()->deleteRecordMgr(nullptr);
    EXPECT_TRUE(recordNull.isNull());
    // recordC is null by now, so this asks about a null pointer, which must not count as a valid
    // manager.
    EXPECT_FALSE(YqLogic::instance()->isRecordMgrInstanceValid(recordC.data()));
}
