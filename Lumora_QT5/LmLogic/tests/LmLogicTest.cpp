// The locator: one object per member until log-out, the resource file
// beside the program, and a fresh start after release.
#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "LanguageMgr.h"
#include "LmLogic.h"
#include "LmTestSupport.h"
#include "ModelCheck.h"
#include "RecordMgr.h"
#include "SkinMgr.h"

#include <PlayController.h>
#include <RecordFindModel.h>
#include <RecordPicLoader.h>
#include <SummaryModel.h>
#include <VideoModel.h>
#include <ViewGroupModel.h>
#include <YqMetaTypes.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QApplication>
#include <QFile>
#include <QPointer>

using namespace lm_test;

namespace {

// The locator is a static object that outlives a test, so it is released after each one and the
// next test starts without it. Releasing twice does no harm, so a test may do it itself.
class LmLocator : public ::testing::Test {
protected:
    void TearDown() override { LmLogic::ReleaseInstance(); }
};

// QPointer turns null when its object is deleted. The tests can thus keep a set from before a
// log-out or release and ask later which objects are gone without touching freed memory.
struct Members {
    QPointer<QObject> alarmMgr, alarmModel, languageMgr, recordFindModel, recordMgr, summaryModel, videoModel,
        viewGroupModel, skinMgr, picLoader, playController;

    // Asking for a member creates it if it isn't there yet, so this both fills the locator with
    // its eleven objects and records them.
    static Members now()
    {
        Members m;
        m.alarmMgr = lmAlarmMgr();
        m.alarmModel = lmAlarmModel();
        m.languageMgr = lmLanguageMgr();
        m.recordFindModel = lmRecordFindModel();
        m.recordMgr = lmRecordMgr();
        m.summaryModel = lmSummaryModel();
        m.videoModel = lmVideoModel();
        m.viewGroupModel = lmViewGroupModel();
        m.skinMgr = lmSkinMgr();
        m.picLoader = lmRecordPicLoader();
        m.playController = lmPlayController();
        return m;
    }
};

const char* const kStyleSheet = ":/Resources/qss/stylesheet.css";

} // namespace

TEST_F(LmLocator, HandsOutOneObjectPerMemberUntilLogOut)
{
    LmLogic* logic = LmLogic::instance();
    EXPECT_EQ(logic, LmLogic::_instance);
    EXPECT_EQ(logic, LmLogic::instance());
    const Members first = Members::now();
    EXPECT_EQ(first.alarmMgr.data(), logic->alarmMgr());
    EXPECT_EQ(first.alarmModel.data(), logic->alarmModel());
    EXPECT_EQ(first.languageMgr.data(), logic->languageMgr());
    EXPECT_EQ(first.recordFindModel.data(), logic->recordFindModel());
    EXPECT_EQ(first.recordMgr.data(), logic->recordMgr());
    EXPECT_EQ(first.summaryModel.data(), logic->summaryModel());
    EXPECT_EQ(first.videoModel.data(), logic->videoModel());
    EXPECT_EQ(first.viewGroupModel.data(), logic->viewGroupModel());
    EXPECT_EQ(first.skinMgr.data(), logic->skinMgr());
    EXPECT_EQ(first.picLoader.data(), logic->recordPicLoader());
    EXPECT_EQ(first.playController.data(), logic->playController());
    // With no Qt parent to delete it, the record manager ends only when it is deleted directly, as
    // the log-out below has to do.
    EXPECT_EQ(nullptr, first.recordMgr->parent());
    // Creating the play controller and the picture loader must not start them: nothing plays and
    // no loader runs merely because a member was asked for.
    EXPECT_TRUE(static_cast<PlayController*>(first.playController.data())->isNotStart());
    EXPECT_FALSE(static_cast<RecordPicLoader*>(first.picLoader.data())->isRunning());

    // The second call meets members that are already gone and must pass over them.
    logic->unInit();
    logic->unInit();
    for (QObject* gone : {first.alarmMgr.data(), first.alarmModel.data(), first.recordFindModel.data(),
                          first.recordMgr.data(), first.summaryModel.data(), first.videoModel.data(),
                          first.viewGroupModel.data(), first.picLoader.data(), first.playController.data()})
        EXPECT_EQ(nullptr, gone);
    // The language and skin managers outlive the log-out, while the nine objects above end with
    // it. Language and skin are therefore still in place for the next log-in.
    ASSERT_NE(nullptr, first.languageMgr);
    ASSERT_NE(nullptr, first.skinMgr);
    const Members second = Members::now();
    EXPECT_EQ(first.languageMgr.data(), second.languageMgr.data());
    EXPECT_EQ(first.skinMgr.data(), second.skinMgr.data());
    // A new object may land on the old address, so the test asks that a manager exists, not that
    // its pointer differs from the first.
    EXPECT_NE(nullptr, second.recordMgr);
    EXPECT_EQ(second.recordMgr.data(), lmRecordMgr());
}

TEST_F(LmLocator, InitRegistersTheResourceFileAndReleaseTakesItAway)
{
    // The temporary directory has no params.ini, so the language expected below is the default,
    // en_US.
    WorkingDir dir;
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc"));
    // Checked before init as well, so that finding the style sheet afterwards can only be the work
    // of init.
    EXPECT_FALSE(QFile::exists(kStyleSheet));
    EXPECT_TRUE(LmLogic::instance()->init(qApp));
    EXPECT_TRUE(QFile::exists(kStyleSheet));
    EXPECT_TRUE(QFile::exists(":/Resources/translation/qt_zh_CN.qm"));
    EXPECT_EQ("en_US", lmLanguageMgr()->currentLanCode());
    EXPECT_EQ("English", lmLanguageMgr()->currentLan());
    QString qss;
    EXPECT_TRUE(lmSkinMgr()->getQss(qss));
    EXPECT_TRUE(qss.contains("QHeaderView::section"));
    // QMetaType::type gives 0 for a name that was not registered.
    EXPECT_NE(0, QMetaType::type("TabType"));
    // The types are also registered under their names without the QD namespace, and both spellings
    // must lead to one id. Qt finds the argument types of queued signals by the name written in
    // the signal.
    EXPECT_EQ(qMetaTypeId<QD::StateType>(), QMetaType::type("StateType"));
    EXPECT_EQ(qMetaTypeId<QD::PlayControlType>(), QMetaType::type("PlayControlType"));

    const Members before = Members::now();
    // Release goes further than unInit: the language and skin managers are deleted too, and the
    // resource file is unregistered.
    LmLogic::ReleaseInstance();
    EXPECT_EQ(nullptr, LmLogic::_instance);
    EXPECT_FALSE(QFile::exists(kStyleSheet));
    for (QObject* gone : {before.alarmMgr.data(), before.alarmModel.data(), before.languageMgr.data(),
                          before.recordFindModel.data(), before.recordMgr.data(), before.summaryModel.data(),
                          before.videoModel.data(), before.viewGroupModel.data(), before.skinMgr.data(),
                          before.picLoader.data(), before.playController.data()})
        EXPECT_EQ(nullptr, gone);
    LmLogic::ReleaseInstance();

    // Asking for a member after release builds a new locator. Since init has not run on it, the
    // language list is still empty.
    const Members after = Members::now();
    EXPECT_NE(nullptr, LmLogic::_instance);
    EXPECT_EQ("en_US", after.languageMgr ? lmLanguageMgr()->currentLanCode() : QString());
    EXPECT_TRUE(lmLanguageMgr()->suportedLanguages().isEmpty()) << "a new manager, not yet set up";
}

TEST_F(LmLocator, TreeModelsTakeTheClientsTreesOnlyWhenItExistsAtTheirCreation)
{
    // Made before the client object: no tree, and none later.
    SummaryModel* early = lmSummaryModel();
    VideoModel* earlyVideo = lmVideoModel();
    {
        yq_test::ClientWorld world;
        // A model takes its tree when it is created and does not look again, so the same early
        // objects stay at 0 rows although a client now exists.
        EXPECT_EQ(early, lmSummaryModel());
        EXPECT_EQ(0, early->rowCount());
        EXPECT_EQ(0, earlyVideo->rowCount());
    }
    // Drops the early models. Without this the calls below would return them again, still without
    // a tree.
    LmLogic::instance()->unInit();

    yq_test::ClientWorld world;
    CTreeNodeInfo* devices = world.client()->GetDeviceTree();
    ASSERT_NE(nullptr, devices);
    // Read before the summary model is made, since creating that model adds nodes to this same
    // tree.
    const int before = devices->GetChildrenCount();
    ASSERT_GT(before, 0);
    SummaryModel* summary = lmSummaryModel();
    yq_test::ModelCheck check(summary);
    // The summary's extra nodes join the shared device tree at its root.
    ASSERT_EQ(before + 3, devices->GetChildrenCount());
    std::vector<int> added;
    // The new nodes follow the existing ones: with 5 children before, they would sit at 5, 6 and
    // 7, with the types 10, 11 and 13 in that order.
    for (int i = before; i < before + 3; ++i)
        added.push_back(devices->GetChildrenNode()[static_cast<size_t>(i)]->GetTreeNodeType());
    EXPECT_EQ((std::vector<int>{10, 11, 13}), added);
    EXPECT_EQ(before + 3, summary->rowCount());
    EXPECT_EQ(before + 3, lmVideoModel()->rowCount()) << "the same tree";
    EXPECT_FALSE(summary->data(summary->index(0, 0), Qt::DisplayRole).toString().isEmpty());
    ViewGroupModel* groups = lmViewGroupModel();
    yq_test::ModelCheck groupCheck(groups);
    // Holds with or without view groups in the test client: the model has rows exactly when the
    // tree exists and has children.
    EXPECT_EQ(world.client()->GetViewGroupTree() != nullptr && world.client()->GetViewGroupTree()->GetChildrenCount() > 0,
              groups->rowCount() > 0);
    EXPECT_EQ(0, check.failures());
    EXPECT_EQ(0, groupCheck.failures());
    // Deletes the models while the client and its trees still live. The world ends with this
    // scope, before TearDown runs.
    LmLogic::instance()->unInit();
}
