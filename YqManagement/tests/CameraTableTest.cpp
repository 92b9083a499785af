// The camera table of the storage page: the model under Qt's model tester,
// what its cells show and take, the editors committing as they change (in
// two tables at once), the template row's defaults, and rows written back
// into stored records.
#include "ModelCheck.h"
#include "StorageTestSupport.h"

#include <CVRDelegate.h>
#include <CVRModel.h>
#include <CVRTemModel.h>
#include <FieldText.h>
#include <NewStorage.h>
#include <QEditBox.h>
#include <QPathEditButton.h>
#include <StorageRows.h>
#include <VRModelItem.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

#include <cstring>
#include <memory>

namespace {

const QStringList kHeader = {"Apply\nTemplate", "Camera Name", "Record On", "Schedule",
                             "Retention Time", "Recording Stream", "Recording path"};

// The record is zeroed as a whole before its fields are written, because later tests compare whole
// records with memcmp and stray bytes behind a short text would make them differ.
__tagQdSchedulesInfo profile(const char* guid, const char* name, const char* week = "(96,144)")
{
    __tagQdSchedulesInfo p;
    qd::zeroFill(p);
    qd::writeText(p.Guid, guid);
    qd::writeText(p.Name, name);
    qd::writeText(p.Schedules, week);
    p.SchedulesType = 3;
    return p;
}

// Starts from the defaults of a new channel and replaces the recording mode. Without a schedule
// name the schedule stays all zero, which stands for a channel with no stored profile.
__tagQdStorageInfo record(const char* channel, const char* scheduleName = "", int mode = 3)
{
    __tagQdChannelParam c;
    qd::zeroFill(c);
    qd::writeText(c.guid, channel);
    __tagQdStorageInfo r = newStorage(c);
    r.DbSaveMode = mode;
    if (scheduleName[0] != '\0')
        r.schedule = profile("sch-old", scheduleName);
    return r;
}

// Gives back a bare pointer to a new row. The fixtures pass it to insertRow; the write-back test,
// which has no model, keeps it in a unique_ptr.
VRModelItem* row(const char* name, const __tagQdStorageInfo& stored)
{
    __tagQdChannelParam c;
    qd::zeroFill(c);
    qd::writeText(c.name, name);
    return StorageRows::loadRow(c, stored);
}

// Three rows for three cases: a scheduled mode with a named profile, a scheduled mode with the
// built-in "ALWAYS", and mode 1 with no profile. The name "Gate" occurs twice, so that a lookup by
// name meets a duplicate.
class CameraTable : public ::testing::Test {
protected:
    CameraTable()
    {
        m_model.insertRow(0, row("Gate", record("ch-1", "Nights", 3)));
        m_model.insertRow(1, row("Yard", record("ch-2", "ALWAYS", 2)));
        m_model.insertRow(2, row("Gate", record("ch-3", "", 1)));
    }
    QModelIndex cell(int r, int column) const { return m_model.index(r, column); }

    CVRModel m_model{kHeader, nullptr};
};

} // namespace

TEST_F(CameraTable, PassesTheModelTesterThroughEdits)
{
    // Attached before the first edit, so that it watches the value changes, the insertion, the
    // reset and the removal that follow.
    yq_test::ModelCheck check(&m_model);
    EXPECT_EQ(m_model.columnCount(), 7);
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal).toString(), "Apply\nTemplate");
    EXPECT_FALSE(m_model.headerData(0, Qt::Vertical).isValid());
    m_model.setData(cell(0, CVRModel::Mode), 1, Qt::DisplayRole);
    m_model.setData(cell(1, CVRModel::Apply), Qt::Checked, Qt::CheckStateRole);
    m_model.insertRow(m_model.rowCount(), row("Hall", record("ch-4")));
    m_model.ResetModel();
    m_model.removeRowAll();
    EXPECT_EQ(check.failures(), 0);

    QSignalSpy removals(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // The model is empty after the first removal. A removal would have to announce rows 0 to -1, a
    // range that beginRemoveRows does not accept, so the call succeeds without any notification.
    EXPECT_TRUE(m_model.removeRowAll());
    EXPECT_EQ(removals.count(), 0) << "no notification for no rows";
}

TEST_F(CameraTable, CellsShowTheRowsValues)
{
    EXPECT_EQ(cell(0, CVRModel::Name).data().toString(), "Gate");
    EXPECT_EQ(cell(0, CVRModel::Mode).data().toString(), "Timer recording");
    EXPECT_EQ(cell(0, CVRModel::Schedule).data().toString(), "Nights");
    EXPECT_EQ(cell(1, CVRModel::Schedule).data().toString(), "ALWAYS") << "the built-in profile, translated";
    EXPECT_EQ(cell(0, CVRModel::Path).data().toString(), QDir::homePath() + "/Wardex/Record");
    EXPECT_EQ(cell(0, CVRModel::Apply).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(cell(0, CVRModel::Name).data(Qt::EditRole).isValid()) << "display role only";
    EXPECT_EQ(m_model.flags(cell(0, CVRModel::Apply)), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_EQ(m_model.flags(cell(0, CVRModel::Name)), Qt::ItemIsEnabled);
    EXPECT_EQ(m_model.flags(cell(0, CVRModel::Path)), Qt::ItemIsEditable | Qt::ItemIsEnabled);

    // The text uses the largest unit that divides the minutes without a rest. 1500 is no multiple
    // of 1440 but is 25 times 60, so it reads "25 Hour"; 90 fits neither and stays in minutes.
    // Zero, which every unit divides, is shown in minutes.
    const struct {
        int minutes;
        const char* text;
    } retention[] = {{0, "0 Minute"},  {59, "59 Minute"}, {60, "1 Hour"},   {90, "90 Minute"},
                     {1440, "1 Day"},  {1500, "25 Hour"}, {2880, "2 Day"},  {7200, "5 Day"}};
    for (const auto& r : retention) {
        // Written straight into the item, past setData, since this test is about what data() makes
        // of a value and some values below are not ones an editor offers.
        m_model.m_items[0]->retention = r.minutes;
        EXPECT_EQ(cell(0, CVRModel::Retention).data().toString(), r.text) << r.minutes;
    }
    // Modes outside 0 to 3, here 4 and -1, give an invalid value and so an empty cell. For the
    // stream, 7 reads like 2: a number other than 0 and 1 falls through to the third stream.
    const struct {
        int mode;
        int stream;
        QVariant modeText;
        const char* streamText;
    } values[] = {{0, 0, "Always", "Main stream"}, {2, 1, "Motion detection", "Sub stream"},
                  {4, 2, QVariant(), "Third stream"}, {-1, 7, QVariant(), "Third stream"}};
    for (const auto& v : values) {
        m_model.m_items[0]->mode = v.mode;
        m_model.m_items[0]->stream = v.stream;
        EXPECT_EQ(cell(0, CVRModel::Mode).data(), v.modeText) << v.mode;
        EXPECT_EQ(cell(0, CVRModel::Stream).data().toString(), v.streamText) << v.stream;
    }
    // The model has three rows, so row 5 gives an invalid index, which holds no data.
    EXPECT_FALSE(m_model.index(5, 1).data().isValid());
}

TEST_F(CameraTable, ModeChangesEmptyOrFillTheScheduleAndEveryChangeIsSignalledOnce)
{
    QSignalSpy changes(&m_model, &CVRModel::textChanged);
    // The steps build on each other. Row 0 starts in mode 3 with "Nights": mode 1 empties the
    // name, mode 2 brings it back from the stored profile, and mode 3 leaves it alone. Row 2 has
    // no stored profile, so "ALWAYS" is filled in for it.
    const struct {
        int row;
        int mode;
        const char* schedule;
    } steps[] = {
        {0, 1, ""},             // Timer -> Never empties it.
        {0, 2, "Nights"},       // back to a scheduled mode: the stored profile.
        {0, 3, "Nights"},       // between scheduled modes it stays.
        {1, 0, ""},
        {1, 3, "ALWAYS"},       // a stored "ALWAYS" shows translated.
        {2, 2, "ALWAYS"},       // no stored profile at all.
    };
    int expected = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row * 10 + s.mode);
        EXPECT_TRUE(m_model.setData(cell(s.row, CVRModel::Mode), s.mode, Qt::DisplayRole));
        EXPECT_EQ(m_model.m_items[s.row]->schName, s.schedule);
        // A mode change may also change the schedule name, yet the count rises by exactly one for
        // each step.
        EXPECT_EQ(changes.count(), ++expected);
    }
    // Row 0 was left in mode 3 by the steps above, so this sets nothing new and is refused.
    EXPECT_FALSE(m_model.setData(cell(0, CVRModel::Mode), 3, Qt::DisplayRole)) << "the same value";
    EXPECT_FALSE(m_model.setData(cell(0, CVRModel::Path), "/x", Qt::EditRole)) << "the wrong role";
    EXPECT_TRUE(m_model.setData(cell(0, CVRModel::Retention), 90, Qt::DisplayRole));
    EXPECT_EQ(m_model.m_items[0]->retention, 90);
    EXPECT_EQ(changes.count(), expected + 1);

    // The tick is taken under the check state role alone; the same value under the display role is
    // refused below.
    EXPECT_TRUE(m_model.setData(cell(0, CVRModel::Apply), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(m_model.m_items[0]->checked);
    EXPECT_FALSE(m_model.setData(cell(0, CVRModel::Apply), Qt::Checked, Qt::DisplayRole));
    EXPECT_EQ(changes.count(), expected + 1) << "ticking is no change of the data";
}

TEST_F(CameraTable, TheFirstRowOfANameAsksForItsProfilesDialog)
{
    // The name has two overloads: the slot that takes a camera name and the signal with four
    // arguments that answers it. The overload has to be named for the spy to find the signal.
    QSignalSpy asked(&m_model, qOverload<QString, QString, QString, int>(&CVRModel::showSchedule));
    // "Gate" matches rows 0 and 2, and the answer carries the channel of row 0. "Nobody" matches
    // no row and emits nothing, so the count below stays at one.
    m_model.showSchedule("Gate");
    m_model.showSchedule("Nobody");
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(1).toString(), "Nights");
    EXPECT_EQ(asked.at(0).at(2).toString(), "ch-1");
    EXPECT_EQ(asked.at(0).at(3).toInt(), 3);
}

namespace {

// A table view over its own model and delegate, shown, as on a page.
struct EditedTable {
    explicit EditedTable(const char* name)
    {
        model.insertRow(0, row(name, record("ch-1", "Nights", 3)));
        model.insertRow(1, row("Other", record("ch-2", "", 1)));
        delegate.setSchNameList({"Edit", "ALWAYS", "Nights", "Days"});
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        // Includes the trigger on a change of the current cell, which open() relies on: setting
        // the current index is enough to get an editor.
        view.setEditTriggers(QAbstractItemView::AllEditTriggers);
        view.resize(900, 300);
        view.show();
        // The delegate knows just the camera's name. The model looks up the row and emits its own
        // signal with the details.
        QObject::connect(&delegate, &CVRDelegate::showSchedule, &model, qOverload<QString>(&CVRModel::showSchedule));
    }
    // Moving to a cell opens its editor, closing (and committing) the one
    // open before.
    template <typename T>
    T* open(int r, int column)
    {
        view.setCurrentIndex(model.index(r, column));
        // Null when the cell has no editor or one of another class, which is why the tests assert
        // the pointer before they use it.
        return qobject_cast<T*>(view.indexWidget(model.index(r, column)));
    }

    CVRModel model{kHeader, nullptr};
    CVRDelegate delegate{nullptr};
    QTableView view;
};

// Sends a full click to the viewport, where an item view takes its mouse events. sendEvent
// delivers at once, so the caller can read the result directly afterwards. The view must be shown,
// or the cell has no place to click on.
void releaseIn(QTableView& view, const QModelIndex& index)
{
    const QPoint at = view.visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &press);
    QCoreApplication::sendEvent(view.viewport(), &release);
}

} // namespace

TEST(CameraTableEditors, EachEditorCommitsItsOwnRowAsItChanges)
{
    // Comes before the tables, because their records take the default recording path from the home
    // folder at the moment they are made.
    storage_test::ScratchHome home;
    EditedTable first("Gate");
    EditedTable second("Dock");
    QSignalSpy firstChanges(&first.model, &CVRModel::textChanged);
    QSignalSpy secondChanges(&second.model, &CVRModel::textChanged);

    auto* mine = first.open<QComboBox>(0, CVRModel::Mode);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->currentText(), "Timer recording");
    // Another table fills an editor after this one.
    auto* theirs = second.open<QComboBox>(0, CVRModel::Stream);
    ASSERT_NE(theirs, nullptr);
    // The second table's delegate was the last one to open an editor. The change still has to land
    // in the mode of the first table's row, not in the stream cell of the other.
    mine->setCurrentIndex(1);
    EXPECT_EQ(first.model.m_items[0]->mode, 1) << "written at once, while the editor is open";
    EXPECT_EQ(firstChanges.count(), 1);
    EXPECT_EQ(second.model.m_items[0]->stream, 0);
    EXPECT_EQ(secondChanges.count(), 0);

    // Opened and left without a change: nothing.
    auto* stream = first.open<QComboBox>(1, CVRModel::Stream);
    ASSERT_NE(stream, nullptr);
    // The name cell is not editable, so moving there closes the stream editor without opening
    // another.
    first.view.setCurrentIndex(first.model.index(1, CVRModel::Name));
    EXPECT_EQ(firstChanges.count(), 1);

    first.model.m_items[0]->retention = 1500;
    auto* retention = first.open<QEditBox>(0, CVRModel::Retention);
    ASSERT_NE(retention, nullptr);
    // time() gives the minutes as text, whatever unit is shown: the box holds the number 25 with
    // the unit hour.
    EXPECT_EQ(retention->time(), "1500") << "25 Hour";
    // Changing the unit keeps the number, so 25 hours become 25 days, or 36000 minutes.
    retention->unitChoice()->setCurrentIndex(QEditBox::Day);
    EXPECT_EQ(first.model.m_items[0]->retention, 25 * 1440);

    auto* path = first.open<QPathEditButton>(0, CVRModel::Path);
    ASSERT_NE(path, nullptr);
    path->setText(home.path() + "/elsewhere");
    EXPECT_EQ(first.model.m_items[0]->path, home.path() + "/elsewhere");
}

TEST(CameraTableEditors, EditInAScheduleAsksForTheDialogAndLeavesTheRow)
{
    storage_test::ScratchHome home;
    EditedTable table("Gate");
    QSignalSpy asked(&table.model, qOverload<QString, QString, QString, int>(&CVRModel::showSchedule));
    QSignalSpy changes(&table.model, &CVRModel::textChanged);
    auto* schedule = table.open<QComboBox>(0, CVRModel::Schedule);
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->currentText(), "Nights");
    EXPECT_TRUE(schedule->isEnabled());
    EXPECT_EQ(asked.count(), 0) << "filling the editor asks nothing";
    // Entry 0 is "Edit", a command and not a profile. It raises the request for the dialog and is
    // not written into the row, which keeps "Nights".
    schedule->setCurrentIndex(0);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "Gate");
    EXPECT_EQ(table.model.m_items[0]->schName, "Nights");
    schedule->setCurrentText("Days");
    EXPECT_EQ(table.model.m_items[0]->schName, "Days");
    // Counts both choices in the editor: "Edit" added no change and "Days" added one.
    EXPECT_EQ(changes.count(), 1);

    // A row that never records on a schedule opens it disabled.
    auto* never = table.open<QComboBox>(1, CVRModel::Schedule);
    ASSERT_NE(never, nullptr);
    EXPECT_FALSE(never->isEnabled());
}

TEST(CameraTableEditors, AClickInTheFirstColumnTogglesTheTickSilently)
{
    storage_test::ScratchHome home;
    EditedTable table("Gate");
    QSignalSpy changes(&table.model, &CVRModel::textChanged);
    releaseIn(table.view, table.model.index(0, CVRModel::Apply));
    EXPECT_TRUE(table.model.m_items[0]->checked);
    // The second click takes the tick away again, so the click toggles the value and does not just
    // set it.
    releaseIn(table.view, table.model.index(0, CVRModel::Apply));
    EXPECT_FALSE(table.model.m_items[0]->checked);
    EXPECT_EQ(changes.count(), 0);
}

TEST(TemplateRow, StartsAsANewChannelRecordsAndFollowsItsMode)
{
    storage_test::ScratchHome home;
    // Starts with seven columns and no rows; initInfo adds the template's row itself.
    QTableWidget table(0, 7);
    CVRTemModel row(QString(), "Template->", &table, nullptr);
    row.initInfo();
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.item(0, 1)->text(), "Template->");
    EXPECT_EQ(table.item(0, 1)->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(row.m_modeCombo->currentText(), "Motion detection");
    EXPECT_EQ(row.m_schCombo->currentIndex(), -1) << "no profile named ALWAYS without a client";
    // The same retention in two forms: 7200 minutes in all, shown as 5 because 7200 is 5 times
    // 1440 and the unit is the day.
    EXPECT_EQ(row.m_editBox->time(), "7200");
    EXPECT_EQ(row.m_editBox->numberField()->text(), "5");
    EXPECT_EQ(row.m_streamCombo->currentText(), "Main stream");
    EXPECT_EQ(row.m_pathButton->text(), home.path() + "/Wardex/Record");
    EXPECT_TRUE(QDir(home.path() + "/Wardex/Record").exists());
    EXPECT_EQ(row.parent(), nullptr);

    // Stands in for the profiles a client would supply, so that the combo box has an "ALWAYS"
    // entry to go back to.
    row.m_schCombo->addItems({"ALWAYS", "Nights"});
    row.m_modeCombo->setCurrentIndex(0);
    EXPECT_FALSE(row.m_schCombo->isEnabled());
    // Recording without a schedule clears the choice as well as disabling the box, so schName() is
    // empty and no old profile is saved with the row.
    EXPECT_EQ(row.m_schCombo->currentIndex(), -1);
    EXPECT_EQ(row.schName(), "");
    row.m_modeCombo->setCurrentIndex(3);
    EXPECT_TRUE(row.m_schCombo->isEnabled());
    // The cleared choice does not come back by itself: a scheduled mode picks "ALWAYS", although
    // "Nights" is in the list too.
    EXPECT_EQ(row.m_schCombo->currentText(), "ALWAYS");
    EXPECT_EQ(row.schName(), "ALWAYS");
}

TEST(StorageRecord, ANewChannelsRecordHoldsTheDefaults)
{
    storage_test::ScratchHome home;
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, "ch-9");
    const __tagQdStorageInfo r = newStorage(channel);
    EXPECT_EQ(fieldText(r.Channel_Guid), "ch-9");
    EXPECT_EQ(fieldText(r.DatabasePath), home.path() + "/Wardex/Record");
    EXPECT_EQ(fieldText(r.DatabasePathNonUNC), "DatabasePathNonUNC");
    EXPECT_EQ(fieldText(r.ArchivePath), home.path() + "/Wardex/Archives");
    EXPECT_EQ(fieldText(r.ArchivePathNonUNC), "archivePathNonUNC");
    const int tens[] = {r.DBRepairStrateqy, r.ArchiveDb, r.ArchiveWhenDBFull, r.AdminDbPreSecs,
                        r.AdminDbPostSecs, r.DbLimitType, r.DbLimitCount};
    for (int value : tens)
        EXPECT_EQ(value, 10);
    EXPECT_EQ(r.ArchiveMaxAge, 7200);
    EXPECT_EQ(r.DbSaveMode, 1);
    EXPECT_EQ(r.DbPreSecs, 3);
    EXPECT_EQ(r.DbPostSecs, 3);
    // One sum for four switches: it reaches 4 when each of them is on with the value 1.
    EXPECT_EQ(r.EnableDbPreSecs + r.EnableDbPostSecs + r.SaveOnEvent + r.SaveOnMotion, 4);
    EXPECT_EQ(r.ManualRecordSecs, 300);
    EXPECT_EQ(r.VideoStreamType, 0);
    __tagQdSchedulesInfo none;
    qd::zeroFill(none);
    // Compares the whole structure, so the bytes behind the empty texts have to be zero as well.
    EXPECT_EQ(std::memcmp(&r.schedule, &none, sizeof(none)), 0);
}

TEST(StorageRecord, RowsWriteBackOnlyWhatTheyChange)
{
    storage_test::ScratchHome home;
    __tagQdSchedulesInfo list[] = {profile("sch-n", "Nights", "(200,210)"), profile("sch-a", "ALWAYS", "(0,2016)")};
    __tagQdSchedulesInfoList profiles{2, {}, list};
    __tagQdStorageInfo stored[] = {record("ch-1", "Nights", 3), record("ch-2", "Nights", 3), record("ch-3"),
                                   record("ch-4", "Nights", 2), record("ch-5", "Days", 2)};
    // Marks in two fields that no row edits. They have to survive in the written record, which
    // shows that it is a copy of the stored one and not built anew.
    stored[2].reserved3392[3] = 7;
    stored[2].DbPreSecs = 42;
    __tagQdStorageInfoList all{5, {}, stored};

    // Keeps the rows alive, while the second vector holds the bare pointers that changed() takes.
    // A pointer handed out by add stays valid when the vector grows, since only the unique_ptr
    // moves.
    std::vector<std::unique_ptr<VRModelItem>> owned;
    std::vector<VRModelItem*> rows;
    auto add = [&](const char* name, const __tagQdStorageInfo& from) {
        owned.emplace_back(row(name, from));
        rows.push_back(owned.back().get());
        return owned.back().get();
    };
    // Always clears the schedule, even with a profile still named.
    add("one", stored[0])->mode = 0;
    // Nothing changed: not written.
    add("two", stored[1]);
    // A new folder and the built-in profile; every other byte kept.
    VRModelItem* three = add("three", stored[2]);
    three->path = home.path() + "/elsewhere";
    three->schName = "ALWAYS";
    // Only the first row of a channel counts.
    add("four", stored[3])->retention = 60;
    add("four again", stored[3])->retention = 120;
    // A profile nobody has: the schedule stays, the stream is still saved.
    VRModelItem* five = add("five", stored[4]);
    five->schName = "Gone";
    five->stream = 1;

    const std::vector<__tagQdStorageInfo> out = StorageRows::changed(rows, &all, &profiles);
    // Five records are stored and "two" is unchanged, which leaves ch-1, ch-3, ch-4 and ch-5, in
    // the order of the stored list.
    ASSERT_EQ(out.size(), 4u);
    __tagQdSchedulesInfo none;
    qd::zeroFill(none);
    EXPECT_EQ(fieldText(out[0].Channel_Guid), "ch-1");
    EXPECT_EQ(out[0].DbSaveMode, 0);
    EXPECT_EQ(std::memcmp(&out[0].schedule, &none, sizeof(none)), 0);

    EXPECT_EQ(fieldText(out[1].Channel_Guid), "ch-3");
    // The expected record is the stored one with exactly two edits, the folder and the schedule.
    // memcmp then finds a change in any other byte.
    __tagQdStorageInfo expected = stored[2];
    qd::writeText(expected.DatabasePath, (home.path() + "/elsewhere").toStdString());
    expected.schedule = list[1];
    EXPECT_EQ(std::memcmp(&out[1], &expected, sizeof(expected)), 0);

    EXPECT_EQ(fieldText(out[2].Channel_Guid), "ch-4");
    // 60 comes from the first row of ch-4; the 120 of its second row is ignored.
    EXPECT_EQ(out[2].ArchiveMaxAge, 60);

    EXPECT_EQ(fieldText(out[3].Channel_Guid), "ch-5");
    EXPECT_EQ(out[3].VideoStreamType, 1);
    EXPECT_EQ(fieldText(out[3].schedule.Name), "Days");

    // Without a profile list no schedule changes; the other values do.
    const std::vector<__tagQdStorageInfo> unlisted = StorageRows::changed(rows, &all, nullptr);
    ASSERT_EQ(unlisted.size(), 4u);
    // With the list this schedule was zeroed, because the row's mode is 0. Without it even that
    // clearing is left out, and the stored name stays.
    EXPECT_EQ(fieldText(unlisted[0].schedule.Name), "Nights");
    // With no stored records there is nothing to copy from, so the changed rows alone give an
    // empty result.
    EXPECT_TRUE(StorageRows::changed(rows, nullptr, &profiles).empty());

    // A record without a row is not written.
    __tagQdStorageInfo lone[] = {record("ch-9")};
    __tagQdStorageInfoList alone{1, {}, lone};
    EXPECT_TRUE(StorageRows::changed(rows, &alone, &profiles).empty());
}
