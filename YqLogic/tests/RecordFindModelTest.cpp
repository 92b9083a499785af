// The record list before and around searches that cannot start: its marker
// rows and the finished signal. Searches that run are in the client SDK
// tests.
#include "ClientWorld.h"
#include "ModelCheck.h"
#include "RecordFindModel.h"

#include <QSignalSpy>

using namespace yq_test;

namespace {

QString text(RecordFindModel& model, int row)
{
    return model.data(model.index(row, 0)).toString();
}

} // namespace

TEST(RecordFindModel, SearchesThatCannotStartEndAtOnce)
{
    RecordFindModel model(false);
    ModelCheck check(&model);
    QSignalSpy finished(&model, &RecordFindModel::setRecordsFinished);
    ASSERT_EQ(1, model.rowCount());
    EXPECT_EQ("__rec_list_empty__", text(model, 0));
    EXPECT_EQ(Qt::NoItemFlags, model.flags(model.index(0, 0)));
    EXPECT_TRUE(model.isFindFinished());

    // No client object: both channels' searches fail and count as ended,
    // so the list does not wait for them.
    std::vector<QD_CHANNEL_PARAM> two = {channel("ch-1", "dev-1", "Cam 1"), channel("ch-2", "dev-1", "Cam 2")};
    QD_SEARCH_RECORD_PARAM request;
    qd::zeroFill(request);
    model.searchRecords(&two, &request);
    EXPECT_TRUE(model.isFindFinished());
    EXPECT_EQ(1, finished.count());
    EXPECT_EQ("__rec_list_empty__", text(model, 0));

    // An empty channel list has ended before it began: no signal.
    std::vector<QD_CHANNEL_PARAM> none;
    model.searchRecords(&none, &request);
    EXPECT_EQ("__rec_list_empty__", text(model, 0));
    EXPECT_EQ(1, finished.count());
    // A thumbnail for a row that does not exist is ignored.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRecordPicBuffer(1, "abc", 3);
    EXPECT_EQ(0, changed.count());
    model.showDetail(true);
    EXPECT_EQ(0, check.failures());
}
