// The storage schedule page over the client's database: clicks in its
// camera tree and list, edits in its tables, the template row and "Set",
// saving and giving up, with the boxes answered through the asker; and the
// server connection's settings.
#include "StorageWorld.h"

#include <COnlineSchedule.h>
#include <CVRModel.h>
#include <CVRTemModel.h>
#include <QEditBox.h>
#include <QPathEditButton.h>
#include <VRModelItem.h>
#include <YqStoreSchedulePage.h>

#include <ToolBox.h>
#include <VideoModel.h>
#include <YqLogic.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

namespace {

using storage_test::BoxRecorder;

// The events go to the viewport, because an item view takes its mouse input there and visualRect()
// answers in viewport coordinates. scrollTo() has to come first, since a row outside the visible
// area would give a point that no real click could hit. The ASSERT leaves just this helper, so
// after an invalid index the calling test runs on with its failure recorded.
void clickRow(QAbstractItemView* view, const QModelIndex& index)
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QCoreApplication::sendEvent(view->viewport(), &release);
}

class StorePage : public storage_test::StorageWorld {
protected:
    // The order of the names matters to all the tests: row 0 is "Gate" and belongs to ch-1, and
    // row 2 holds the one name outside ASCII. A fatal failure inside build() returns from build()
    // alone, hence the check before a page is opened over a half-built world.
    void SetUp() override
    {
        m_channelNames = QStringList{"Gate", "Yard", QString::fromUtf8("Caméra Süd"), "Dock"};
        build(false);
        if (HasFatalFailure())
            return;
        m_page = std::make_unique<YqStoreSchedulePage>();
        m_page->resize(1500, 800);
        m_page->show();
    }
    // The page goes first, while the world it was opened over still stands; the base class clears
    // that up afterwards.
    void TearDown() override
    {
        m_page.reset();
        StorageWorld::TearDown();
    }

    // Reads the model's rows rather than the view, so the result is in the list's order and does
    // not depend on what is scrolled into sight.
    QStringList names() const
    {
        QStringList out;
        for (const VRModelItem* row : m_page->cameraModel()->m_items)
            out << row->chnName;
        return out;
    }
    // The row stays the model's. The tests ask for it again at each check instead of keeping the
    // pointer, as a click, a save or the schedule dialog reads the table anew.
    VRModelItem* row(int r) const { return m_page->cameraModel()->m_items.at(static_cast<size_t>(r)); }
    // Goes through setData() as an edit in the table would, with DisplayRole as the role for a new
    // value. Writing the row's field directly would pass by whatever the page learns from the
    // model. A refused value is fatal here.
    void edit(int r, int column, const QVariant& value)
    {
        CVRModel* model = m_page->cameraModel();
        ASSERT_TRUE(model->setData(model->index(r, column), value, Qt::DisplayRole));
    }
    // Counts from 1 as the GUIDs do, unlike row(): clickCamera(2) looks up "ch-2", which is
    // "Yard", the camera in row 1 of the full list.
    void clickCamera(int number) { clickRow(m_page->cameraTree(), yqVideoModel()->findByGUID(QStringLiteral("ch-%1").arg(number))); }
    // The Save button is shown just while there are edits to save. isHidden() reads the button's
    // own state, so the result does not hang on its parents being visible.
    bool changed() const { return !m_page->saveButton()->isHidden(); }

    BoxRecorder m_boxes;
    std::unique_ptr<YqStoreSchedulePage> m_page;
};

const char kQuestion[] = "You have made changes to the configuration. Save the changes to apply them to the system?";

} // namespace

TEST_F(StorePage, OpensWithEveryCameraAndTheTemplateOfANewChannel)
{
    EXPECT_EQ(m_page->pageData().pageType, 9);
    EXPECT_EQ(m_page->pageData().name, "Store Schedule");
    EXPECT_FALSE(m_page->pageData().independentWindow);
    EXPECT_EQ(names(), (QStringList{"Gate", "Yard", QString::fromUtf8("Caméra Süd"), "Dock"}));
    EXPECT_EQ(row(3)->schName, "Days");
    EXPECT_FALSE(changed());

    CVRTemModel* t = m_page->templateRow();
    EXPECT_EQ(t->m_modeCombo->currentText(), "Motion detection");
    EXPECT_EQ(t->m_schCombo->currentText(), "ALWAYS");
    QStringList offered;
    for (int i = 0; i < t->m_schCombo->count(); ++i)
        offered << t->m_schCombo->itemText(i);
    // "Edit" at index 0 is an entry that opens the schedule dialog, not a profile. The profiles
    // start at 1, so "Nights" is at index 3; later tests choose by these positions.
    EXPECT_EQ(offered, (QStringList{"Edit", "ALWAYS", "Days", "Nights", "Spare"}));
    EXPECT_EQ(t->m_editBox->time(), "7200");
    EXPECT_EQ(t->m_streamCombo->currentText(), "Main stream");
    EXPECT_EQ(t->m_pathButton->text(), m_home.path() + "/Wardex/Record");
}

TEST_F(StorePage, AClickWithUnsavedEditsAsksOnceAndYesWritesWhileNoDrops)
{
    edit(0, CVRModel::Mode, 0);
    EXPECT_TRUE(changed());
    // Answers are queued before the click, because the box opens and is answered while clickRow()
    // is still sending its events.
    m_boxes.answer({"No"});
    clickCamera(2);
    EXPECT_EQ(m_boxes.texts(), QStringList{kQuestion});
    EXPECT_EQ(m_boxes.boxes()[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(names(), QStringList{"Yard"});
    EXPECT_FALSE(changed());
    // Mode 0 was dropped by "No", so the database still holds the 3 it started with.
    EXPECT_EQ(storageValue(m_client, 1, "DbSaveMode"), "3");
    EXPECT_EQ(writes(m_client), QStringList());

    // The table now lists the clicked camera alone, so row 0 is "Yard" and the write below lands
    // on channel 2, not on "Gate".
    edit(0, CVRModel::Retention, 60);
    m_boxes.clear();
    m_boxes.answer({"Yes"});
    clickCamera(1);
    EXPECT_EQ(m_boxes.texts(), QStringList{kQuestion});
    EXPECT_EQ(writes(m_client), QStringList{"storage Yard"});
    EXPECT_EQ(storageValue(m_client, 2, "ArchiveMaxAge"), "60");
    EXPECT_EQ(names(), QStringList{"Gate"});
    EXPECT_FALSE(changed());

    // Clean: no question.
    m_boxes.clear();
    // The inner index is the top row of the tree and the outer one its first child, the device.
    // Clicking a device lists all its cameras.
    clickRow(m_page->cameraTree(), yqVideoModel()->index(0, 0, yqVideoModel()->index(0, 0)));
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_EQ(names().size(), 4) << "the device's cameras";
}

// Row 3 is edited before row 1, yet ch-2 is expected ahead of ch-4: the request follows the order
// of the list, not the order of the edits.
TEST_F(StorePage, SaveSendsOneRequestWithTheChangedRecordsInTheListsOrder)
{
    edit(3, CVRModel::Stream, 1);
    edit(1, CVRModel::Mode, 1);
    // A tick is no change to save.
    m_page->cameraModel()->setData(m_page->cameraModel()->index(2, CVRModel::Apply), Qt::Checked, Qt::CheckStateRole);
    // Started after the edits and just before the click, so the captured lines are those of the
    // save. One "SetStorageInfo:" line stands for one request, however many records it carries.
    storage_test::DebugCapture debug;
    m_page->saveButton()->click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << "the Save button asks nothing";
    EXPECT_EQ(debug.matching("SetStorageInfo:"), QStringList{"SetStorageInfo:  0"});
    const QStringList records = debug.matching("\"ch-");
    // Fatal, because the next two lines index into the list.
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith("\"ch-2\"")) << records[0].toStdString();
    EXPECT_TRUE(records[1].startsWith("\"ch-4\"")) << records[1].toStdString();
    EXPECT_EQ(writes(m_client), (QStringList{"storage Yard", "storage Dock"}));
    EXPECT_EQ(storageValue(m_client, 2, "DbSaveMode"), "1");
    EXPECT_EQ(storageValue(m_client, 2, "SchedulesGuid"), "") << "Never records on no schedule";
    EXPECT_EQ(storageValue(m_client, 4, "VideoStreamType"), "1");
    EXPECT_FALSE(changed());
    EXPECT_EQ(names().size(), 4);
    EXPECT_EQ(row(1)->mode, 1) << "reloaded from what was stored";
}

// With writes refused, both ways of saving have to leave the edits in place: the "Yes" to the
// question and the Save button. Giving up is then the way out, and it also carries out the
// selection that was held back.
TEST_F(StorePage, AFailedSaveWarnsAndKeepsTheEditsShown)
{
    ASSERT_TRUE(storage_test::refuseWrites(m_client, "storage"));
    edit(0, CVRModel::Retention, 90);
    m_boxes.answer({"Yes"});
    clickCamera(2);
    // One answer was queued for two boxes: the question takes "Yes", and the warning follows from
    // the failed write.
    EXPECT_EQ(m_boxes.texts(), (QStringList{kQuestion, "The recording settings could not be saved! Your changes are kept."}));
    EXPECT_TRUE(changed());
    EXPECT_EQ(names().size(), 4) << "the new selection waits for the edits";
    EXPECT_EQ(row(0)->retention, 90);
    m_page->saveButton()->click();
    EXPECT_TRUE(changed());
    EXPECT_EQ(row(0)->retention, 90);
    // Cancel drops the 90 and loads the camera whose click was held back, so the table goes from
    // four rows to "Yard" and the database keeps 7200.
    m_page->cancelButton()->click();
    EXPECT_FALSE(changed());
    EXPECT_EQ(names(), QStringList{"Yard"}) << "the camera clicked last";
    EXPECT_EQ(storageValue(m_client, 1, "ArchiveMaxAge"), "7200");
}

TEST_F(StorePage, TheSearchSwapsTheTreeForTheListAndACameraOfAnyNameIsShown)
{
    QLineEdit* search = m_page->toolBox()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    // A part of the name is enough to find the camera. Any text in the field hides the tree and
    // shows the list of matches; the empty text below swaps them back.
    search->setText("Süd");
    EXPECT_TRUE(m_page->cameraTree()->isHidden());
    EXPECT_FALSE(m_page->cameraList()->isHidden());
    QAbstractItemModel* found = m_page->cameraList()->model();
    ASSERT_EQ(found->rowCount(), 1);
    clickRow(m_page->cameraList(), found->index(0, 0));
    EXPECT_EQ(names(), QStringList{QString::fromUtf8("Caméra Süd")});
    search->setText(QString());
    EXPECT_FALSE(m_page->cameraTree()->isHidden());
    EXPECT_TRUE(m_page->cameraList()->isHidden());

    // Camera 4 is clicked in between so that the table has to change: the name expected next
    // cannot be left over from the click in the search list.
    clickCamera(4);
    clickCamera(3);
    EXPECT_EQ(names(), QStringList{QString::fromUtf8("Caméra Süd")}) << "its name is read as UTF-8";
}

TEST_F(StorePage, SetCopiesTheTemplateIntoTheTickedRowsOnly)
{
    // Pressing "Set" with nothing ticked must not count as an edit, or the page would offer to
    // save an unchanged table.
    m_page->findChild<QPushButton*>("btnApply")->click();
    EXPECT_FALSE(changed()) << "no ticked row";

    CVRTemModel* t = m_page->templateRow();
    t->m_modeCombo->setCurrentIndex(3);
    t->m_schCombo->setCurrentText("Days");
    t->m_editBox->setText("120");
    t->m_streamCombo->setCurrentIndex(2);
    // Ticks all four rows, then takes the tick off row 1. Rows 0, 2 and 3 must get the template,
    // and row 1 keeps "Nights" as the control.
    m_page->findChild<QPushButton*>("btnSAll")->click();
    m_page->cameraModel()->setData(m_page->cameraModel()->index(1, CVRModel::Apply), Qt::Unchecked,
                                   Qt::CheckStateRole);
    m_page->findChild<QPushButton*>("btnApply")->click();
    EXPECT_TRUE(changed());
    for (int r : {0, 2, 3}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(row(r)->mode, 3);
        EXPECT_EQ(row(r)->schName, "Days");
        // The template holds the retention as the text "120"; the row holds it as a number.
        EXPECT_EQ(row(r)->retention, 120);
        EXPECT_EQ(row(r)->stream, 2);
        EXPECT_EQ(row(r)->path, m_home.path() + "/Wardex/Record");
    }
    EXPECT_EQ(row(1)->schName, "Nights");
    m_page->findChild<QPushButton*>("btnCAll")->click();
    for (const VRModelItem* r : m_page->cameraModel()->m_items)
        EXPECT_FALSE(r->checked);

    // The ticks are gone by now, so this shows that a save goes by the changed rows and not by the
    // ticked ones. What is stored is the profile's GUID, not the name shown in the table.
    m_page->saveButton()->click();
    EXPECT_EQ(storageValue(m_client, 1, "SchedulesGuid"), kDays.guid);
    EXPECT_EQ(storageValue(m_client, 2, "SchedulesGuid"), kNights.guid);
}

TEST_F(StorePage, EditInARowOpensTheDialogAndReloadsTheTableAndUnInitLetsItGo)
{
    // An unsaved edit in another row. It shows below that opening the dialog reads the whole table
    // again, as the 30 falls back to 7200.
    edit(1, CVRModel::Retention, 30);
    // The cell is made current before its combo box is fetched with indexWidget(); the ASSERT
    // below stops the test if the cell has none.
    m_page->cameraTable()->setCurrentIndex(m_page->cameraModel()->index(0, CVRModel::Schedule));
    auto* schedule = qobject_cast<QComboBox*>(
        m_page->cameraTable()->indexWidget(m_page->cameraModel()->index(0, CVRModel::Schedule)));
    ASSERT_NE(schedule, nullptr);
    schedule->setCurrentIndex(0);
    // A QPointer turns null when its object is deleted, which is how the check after unInit() can
    // see that the dialog is gone.
    QPointer<COnlineSchedule> dialog = m_page->scheduleDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Schedule Properties - Gate");
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Nights");
    EXPECT_EQ(row(1)->retention, 7200) << "the table was read again";
    // The Save button stays shown although the table was read again, and so unInit() below still
    // asks its question.
    EXPECT_TRUE(changed());

    // A profile renamed in the dialog reaches the page's lists.
    storage_test::TextAnswers names{{"Late"}};
    dialog->renameCurrentSchedule();
    EXPECT_EQ(row(0)->schName, "Late");
    // The renamed profile keeps its place: "Edit" 0, "ALWAYS" 1, "Days" 2, "Late" 3.
    EXPECT_EQ(m_page->templateRow()->m_schCombo->findText("Late"), 3);

    m_boxes.answer({"No"});
    m_page->unInit(nullptr);
    EXPECT_EQ(m_boxes.texts(), QStringList{kQuestion});
    EXPECT_TRUE(dialog.isNull()) << "the last dialog goes with the page";
    EXPECT_EQ(m_page->templateRow(), nullptr);
}

TEST_F(StorePage, TheTemplatesEditRunsTheDialogAndComesBackToMotionAndAlways)
{
    // All five fields are moved off their opening values first. Only then do the checks at the end
    // tell the two that are set back, mode and schedule, from the three that are kept: retention,
    // stream and folder.
    CVRTemModel* t = m_page->templateRow();
    t->m_editBox->setText("120");
    t->m_streamCombo->setCurrentIndex(1);
    const QString folder = m_home.path() + "/other";
    t->m_pathButton->setText(folder);
    t->m_modeCombo->setCurrentIndex(3);
    t->m_schCombo->setCurrentText("Days");
    storage_test::TextAnswers names{{"Weekdays"}};
    // Installed before "Edit" is chosen, because that choice does not return until the modal
    // dialog has ended. The function acts inside the running dialog, and runs() proves that it
    // opened exactly once.
    storage_test::ModalDialogAnswer run([](QDialog* d) {
        auto* dialog = static_cast<COnlineSchedule*>(d);
        EXPECT_EQ(dialog->windowTitle(), "Schedule Properties");
        dialog->profileCombo()->setCurrentText("Days");
        dialog->renameCurrentSchedule();
        return 0;
    });
    t->m_schCombo->setCurrentIndex(0);
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(t->m_modeCombo->currentText(), "Motion detection");
    EXPECT_EQ(t->m_schCombo->currentText(), "ALWAYS");
    EXPECT_EQ(t->m_editBox->time(), "120");
    EXPECT_EQ(t->m_streamCombo->currentIndex(), 1);
    EXPECT_EQ(t->m_pathButton->text(), folder);
    // "Dock" was on "Days", so the new name shows in its row as well.
    EXPECT_EQ(row(3)->schName, "Weekdays");
}

class ServerConnection : public storage_test::StorageWorld {
protected:
    // Puts a password file in the connection server's folder, for the cases whose settings name no
    // PASS. The line break is part of the file but not of the password the tests expect. The file
    // is closed when SetUp() ends, so its text is on disk before a test body reads it.
    void SetUp() override
    {
        build(false);
        setConnectionServerFolder(m_connectionFolder.path());
        QFile password(m_connectionFolder.path() + "/storage-password");
        ASSERT_TRUE(password.open(QIODevice::WriteOnly));
        password.write("abcdefghijklmn\n");
    }
};

TEST_F(ServerConnection, TheRecordTakesTheLastServersPortAndTheSettingsThatAreSet)
{
    // What the settings file says and what the record must then hold. The row without a file has
    // to stay first, as a file written for one row is still there for the next. The last row shows
    // that an empty HOST counts as not set, and that PASS goes before the password file.
    const struct {
        const char* ini;
        const char* address;
        const char* user;
        const char* password;
    } rows[] = {
        {nullptr, "127.0.0.1", "hhyxkyccyf", "abcdefghijklmn"},
        {"[SERVER]\nHOST=10.1.2.3\n", "10.1.2.3", "hhyxkyccyf", "abcdefghijklmn"},
        {"[SERVER]\nHOST=\nUSER=recorder\nPASS=s3cret\n", "127.0.0.1", "recorder", "s3cret"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ini == nullptr ? "no file" : row.ini);
        if (row.ini != nullptr)
            writeManagementIni(row.ini);
        __tagQdDeviceParam record;
        ASSERT_TRUE(connectionServerRecord(&record));
        EXPECT_EQ(record.vendor, QD_VENDER_QUENDRA);
        EXPECT_EQ(record.deviceType, QD_DEVICE_TYPE_SERVER);
        EXPECT_EQ(record.port, m_port) << "the last of two servers";
        EXPECT_EQ(record.port2, m_port);
        EXPECT_EQ(fieldText(record.address), row.address);
        EXPECT_EQ(fieldText(record.userName), row.user);
        EXPECT_EQ(fieldText(record.password), row.password);
    }
    // With no server left in the table the port falls back to 6858, while the settings file of the
    // last row is still in place.
    ASSERT_GE(m_client.admin().Execute(m_client.name(), "DELETE FROM serverinfo"), 0);
    __tagQdDeviceParam record;
    ASSERT_TRUE(connectionServerRecord(&record));
    EXPECT_EQ(record.port, 6858) << "no server listed";
}

TEST_F(ServerConnection, ATooLongSettingFailsNamingItAndNoPasswordIsWrittenOut)
{
    storage_test::DebugCapture debug;
    // 1100 characters do not fit the address. The setting is refused as a whole instead of being
    // cut, and the log names its key once, before a connection is tried.
    writeManagementIni("[SERVER]\nHOST=" + QString(1100, QLatin1Char('h')) + "\n");
    EXPECT_LT(connectionServer(), 0);
    EXPECT_EQ(debug.matching("/SERVER/HOST").size(), 1) << debug.lines().join("\n").toStdString();
    EXPECT_TRUE(debug.matching("LINK SERVER").isEmpty()) << "nothing connects";

    writeManagementIni("[SERVER]\nPASS=" + QString(64, QLatin1Char('p')) + "\n");
    EXPECT_LT(connectionServer(), 0);
    EXPECT_EQ(debug.matching("/SERVER/PASS").size(), 1);

    // The first settings carry their own password and the second leave it to the password file, so
    // both sources pass through a connection attempt. The results are not checked: what counts is
    // what the attempts log.
    for (const char* ini : {"[SERVER]\nUSER=recorder\nPASS=s3cret\n", "[SERVER]\nHOST=127.0.0.1\n"}) {
        writeManagementIni(ini);
        connectionServer();
    }
    EXPECT_EQ(debug.matching("LINK SERVER").size(), 2);
    // Looks through everything logged since the start of the test, the refused settings included.
    // "pppp" also finds a shortened piece of the 64-character password.
    for (const QString& line : debug.lines()) {
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
        EXPECT_FALSE(line.contains("abcdefghijklmn")) << line.toStdString();
        EXPECT_FALSE(line.contains("pppp")) << line.toStdString();
    }
}
