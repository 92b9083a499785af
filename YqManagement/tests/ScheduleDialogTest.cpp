// The schedule profiles dialog against the client's database and a seeded
// server host over a copy of it: what a save writes on each side, the
// server restarted when it refuses the records, and the add, rename and
// delete flows with their boxes.
#include "StorageWorld.h"

#include <COnlineSchedule.h>
#include <CScale.h>
#include <CScheduleSet.h>
#include <PasswordHash.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>

namespace {

using storage_test::BoxRecorder;
using storage_test::TextAnswers;

// Opens the dialog for a camera or for none and works it through its combo box, as an operator
// would. The two fixtures below differ only in the flag they pass to build().
class ScheduleDialog : public storage_test::StorageWorld {
protected:
    // The dialog for a camera, showing the profile it uses.
    std::unique_ptr<COnlineSchedule> openFor(int channel, const QString& profile, int mode)
    {
        auto dialog = std::make_unique<COnlineSchedule>(false, nullptr);
        // The mode is the value the save puts in the camera's DbSaveMode. The stored mode of
        // cameras 1 and 2 is 3, so a test that passes 2 has changed it before any edit.
        dialog->setInfo(QStringLiteral("Simulated device_%1").arg(channel), profile,
                        QString::fromStdString(channelGuid(channel)), mode);
        return dialog;
    }
    // Without a camera there is nothing to assign a profile or mode to: a save writes the profiles
    // and pushes the cameras already on the edited ones.
    std::unique_ptr<COnlineSchedule> openUnbound()
    {
        auto dialog = std::make_unique<COnlineSchedule>(false, nullptr);
        dialog->setInfo(false);
        return dialog;
    }
    static void choose(COnlineSchedule& dialog, const QString& name)
    {
        QComboBox* combo = dialog.profileCombo();
        // The change of index is what makes the dialog switch profiles. Choosing "Add new..." this
        // way opens the prompt for a name.
        combo->setCurrentIndex(combo->findText(name));
    }
    static QStringList items(const COnlineSchedule& dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog.profileCombo()->count(); ++i)
            out << dialog.profileCombo()->itemText(i);
        return out;
    }
    // The server takes the records in the order the client lists them,
    // which follows their GUIDs.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    // Gives null for an unknown object name, and the callers use the result without checking it.
    static QPushButton* button(COnlineSchedule& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QLatin1String(name));
    }

    // Collects the boxes of the whole test, so a test with several steps clears it before each
    // step whose boxes it compares.
    BoxRecorder m_boxes;
};

// For tests that also look at the server's database and at the host process.
class ScheduleDialogWithServer : public ScheduleDialog {
protected:
    void SetUp() override { build(true); }
};

// For tests that look at the dialog and the client's database only.
class ScheduleDialogAlone : public ScheduleDialog {
protected:
    void SetUp() override { build(false); }
};

} // namespace

TEST_F(ScheduleDialogWithServer, ASaveWithoutChangesWritesNothingAndReachesNoServer)
{
    // In place before the dialog exists, so that a connection made while it opens would be seen
    // too.
    storage_test::DebugCapture debug;
    auto dialog = openFor(1, "Nights", 3);
    QSignalSpy changed(dialog.get(), &COnlineSchedule::isChange);
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Nights");
    EXPECT_TRUE(dialog->saveCurrentSchedule());
    // The signal comes although nothing was written, and it comes after a refused save as well, so
    // a listener can't take it as proof of a change.
    EXPECT_EQ(changed.count(), 1);
    // Each call to writes() lists what was written since the call before it on that database; some
    // tests call it just to drop earlier entries.
    EXPECT_EQ(writes(m_client), QStringList());
    EXPECT_EQ(writes(m_server), QStringList());
    EXPECT_TRUE(debug.matching("LINK SERVER").isEmpty()) << "the server is not contacted";
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

TEST_F(ScheduleDialogWithServer, AnEditedWeekReachesEveryCameraOnTheServerAndOnlyTheDialogsInTheDatabase)
{
    storage_test::DebugCapture debug;
    // The row showed Motion detection when the operator opened the dialog.
    auto dialog = openFor(1, "Nights", 2);
    // A day has 288 slots of five minutes. 20:00 is slot 240, and 23:57 lies in the last slot, so
    // the end is rounded up to 288.
    dialog->startEdit()->setTime(QTime(20, 0));
    dialog->endEdit()->setTime(QTime(23, 57));
    // Entry 1 is the first day, slots 0 to 287. The (528,576) expected below is the second day's
    // period from the stored week, left as it was.
    dialog->dayCombo()->setCurrentIndex(1);
    dialog->setSchedule();
    const QString edited = dialog->weekEditor()->getSchedule();
    EXPECT_EQ(edited, "(240,288);(528,576)") << "23:57 ends at 24:00, Monday replaced";
    // Entry 0 applies the same times to all seven days.
    dialog->dayCombo()->setCurrentIndex(0);
    dialog->setSchedule();
    // The last day has its block too, so the period reached the whole week.
    ASSERT_EQ(dialog->weekEditor()->scale(6)->blocks().size(), 1);
    // Taken before the save, to compare the stored text with what the editor held.
    const std::string text = dialog->weekEditor()->getSchedule().toStdString();
    EXPECT_TRUE(dialog->saveCurrentSchedule());

    // The profile is written before the camera that refers to it, and cameras 2 and 3, also on
    // Nights, are not touched here.
    EXPECT_EQ(writes(m_client), (QStringList{"recordschedules Nights", "storage Simulated device_1"}));
    EXPECT_EQ(week(m_client, kNights), text);
    EXPECT_EQ(storageValue(m_client, 1, "DbSaveMode"), "2");
    EXPECT_EQ(storageValue(m_client, 2, "DbSaveMode"), "3") << "the others' records are the server's";
    // All three cameras on Nights are sent, since the week they record by has changed. Camera 4
    // uses Days and is left out.
    EXPECT_EQ(sorted(writes(m_server)),
              (QStringList{"storage Simulated device_1", "storage Simulated device_2", "storage Simulated device_3"}));
    EXPECT_EQ(storageValue(m_server, 1, "DbSaveMode"), "2");
    EXPECT_EQ(storageValue(m_server, 3, "SchedulesGuid"), kNights.guid);
    EXPECT_EQ(week(m_server, kNights), kNights.week) << "profiles reach the server through the database";
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    // The password must not be empty for the search below to mean anything: an empty string is
    // found at position 0 of every line.
    const std::string password = m_host.StoragePassword();
    ASSERT_FALSE(password.empty());
    for (const QString& line : debug.lines())
        EXPECT_EQ(line.toStdString().find(password), std::string::npos) << line.toStdString();
    // One connection carries all three records.
    EXPECT_EQ(debug.matching("LINK SERVER").size(), 1);
}

TEST_F(ScheduleDialogWithServer, ACameraMovedToAnotherProfileIsTheOneRecordSentAndAnUnboundDialogSetsNoMode)
{
    auto dialog = openFor(2, "Nights", 3);
    // Only the assignment changes, not a week, so no profile is written and the other cameras on
    // Nights are not sent.
    choose(*dialog, "Days");
    EXPECT_TRUE(dialog->saveCurrentSchedule());
    EXPECT_EQ(writes(m_client), QStringList{"storage Simulated device_2"});
    EXPECT_EQ(writes(m_server), QStringList{"storage Simulated device_2"});
    EXPECT_EQ(storageValue(m_client, 2, "SchedulesGuid"), kDays.guid);
    EXPECT_EQ(storageValue(m_server, 2, "SchedulesGuid"), kDays.guid);

    auto unbound = openUnbound();
    choose(*unbound, "Days");
    // Days is edited here, so every camera using it has to be sent, although the dialog belongs to
    // none of them.
    unbound->weekEditor()->setSchedule("08:00", "09:00", 2);
    EXPECT_TRUE(unbound->saveCurrentSchedule());
    // Shown first, the built-in profile went back in the editor's form.
    EXPECT_EQ(writes(m_client), (QStringList{"recordschedules ALWAYS", "recordschedules Days"}));
    // The same 2016 slots as the stored (0,2016), seven days of 288, now cut at each midnight
    // because the editor keeps its periods by day.
    EXPECT_EQ(m_client.scalar("SELECT Schedules AS v FROM recordschedules WHERE Name = 'ALWAYS'", "v"),
              "(0,288);(288,576);(576,864);(864,1152);(1152,1440);(1440,1728);(1728,2016)");
    // Camera 2 was moved to Days above and camera 4 was there already.
    EXPECT_EQ(sorted(writes(m_server)), (QStringList{"storage Simulated device_2", "storage Simulated device_4"}));
    // Still the stored mode: a dialog without a camera sends the other records with the mode they
    // have.
    EXPECT_EQ(storageValue(m_server, 2, "DbSaveMode"), "3");
}

TEST_F(ScheduleDialogWithServer, ARefusedPushSaysSoAndRestartsTheServer)
{
    // An Operator logs in, but the server refuses him its recording settings:
    // the refusal comes in the answer, after the records were sent.
    ASSERT_GE(m_server.admin().Execute(m_server.name(),
                                       "INSERT INTO userinfo (Guid, UserName, Password, Type) VALUES ('op-1', "
                                       "'watcher', '" + stowbase::PasswordHash::hash("watcher-pass-1") + "', " +
                                           std::to_string(QD_USER_OPERATOR) + ")"),
              0);
    // Drops the new user's row from the list, so that the empty list expected below speaks of the
    // pushes alone.
    writes(m_server);
    // The secret is the password in the row's settings, searched for later in the debug lines and
    // in the host's output.
    struct Row {
        const char* why;
        const char* ini;
        const char* secret;
    };
    // The first row is turned away at the login. The second logs in and is refused only when it
    // sends the records.
    const Row rows[] = {{"no login", "[SERVER]\nHOST=127.0.0.1\nPASS=notthepassword\n", "notthepassword"},
                        {"an Operator's login", "[SERVER]\nUSER=watcher\nPASS=watcher-pass-1\n", "watcher-pass-1"}};
    // Each row draws a different hour, 01:00 to 02:00 and then 02:00 to 03:00, so that the second
    // save has a change of its own to push.
    int hour = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        writeManagementIni(QString::fromLatin1(row.ini));
        // Read anew for each row, because the row before has already replaced the host.
        const pid_t before = hostPid();
        ASSERT_NE(before, 0);
        // A recorder for this row alone, so its first box is the one this save brought up.
        BoxRecorder boxes;
        storage_test::DebugCapture debug;
        auto dialog = openFor(3, "Nights", 3);
        dialog->weekEditor()->setSchedule(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')),
                                          QStringLiteral("%1:00").arg(hour + 1, 2, 10, QLatin1Char('0')), 5);
        ++hour;
        // Unlike a refusal by the database, a refusal by the server doesn't make the save fail:
        // the client's records are already written and stay.
        EXPECT_TRUE(dialog->saveCurrentSchedule()) << "what the database took stays";

        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
        EXPECT_EQ(boxes.boxes()[0].text, "Server error, restart the server!");
        EXPECT_EQ(boxes.boxes()[0].buttons, QStringList{"OK"});
        EXPECT_EQ(writes(m_client), (QStringList{"recordschedules Nights", "storage Simulated device_3"}));
        EXPECT_EQ(writes(m_server), QStringList());
        EXPECT_EQ(ServerService(m_hostFolder).status(), ServerService::Running);
        EXPECT_NE(hostPid(), before) << "a new server host";
        // Needed beside the check above, since a host that never came back would give 0, which
        // also differs from the old pid.
        EXPECT_NE(hostPid(), 0);
        for (const QString& line : debug.lines())
            EXPECT_FALSE(line.contains(QLatin1String(row.secret))) << line.toStdString();
        EXPECT_EQ(std::string::npos, m_host.Output().find(row.secret)) << "in the server host's log";
    }
}

TEST_F(ScheduleDialogWithServer, ACameraRecordTheDatabaseRefusesSendsNothingToTheServer)
{
    // Only the storage table refuses, so the save gets past the profile and fails at the camera,
    // the last step before the server.
    ASSERT_TRUE(storage_test::refuseWrites(m_client, "storage"));
    storage_test::DebugCapture debug;
    auto dialog = openFor(1, "Nights", 2);
    dialog->weekEditor()->setSchedule("03:00", "04:00", 4);
    EXPECT_FALSE(dialog->saveCurrentSchedule()) << "the dialog stays open to try again";
    EXPECT_EQ(m_boxes.texts(),
              QStringList{"The camera's recording settings could not be saved! Nothing was sent to the server."});
    // The profile written before the failure stays; the save doesn't take it back.
    EXPECT_EQ(writes(m_client), QStringList{"recordschedules Nights"});
    EXPECT_EQ(writes(m_server), QStringList());
    EXPECT_TRUE(debug.matching("LINK SERVER").isEmpty());
}

TEST_F(ScheduleDialogWithServer, AnEditedProfileTheDatabaseRefusesReachesNoCameraAndNoServer)
{
    // The cameras on Nights would otherwise record by a week the
    // configuration does not hold.
    ASSERT_TRUE(storage_test::refuseWrites(m_client, "recordschedules"));
    storage_test::DebugCapture debug;
    auto dialog = openFor(1, "Nights", 2);
    dialog->weekEditor()->setSchedule("03:00", "04:00", 4);
    // Kept to show after the refused save that the editor still holds the drawn week and was not
    // reloaded from the database.
    const QString drawn = dialog->weekEditor()->getSchedule();
    QSignalSpy changed(dialog.get(), &COnlineSchedule::isChange);
    EXPECT_FALSE(dialog->saveCurrentSchedule()) << "the dialog stays open to try again";
    EXPECT_EQ(m_boxes.texts(),
              QStringList{"The schedules could not be saved to the database! Your changes are kept; try saving again."});
    EXPECT_EQ(writes(m_client), QStringList());
    EXPECT_EQ(writes(m_server), QStringList());
    // The dialog was opened with mode 2, so a camera record written in spite of the refusal would
    // show here.
    EXPECT_EQ(storageValue(m_client, 1, "DbSaveMode"), "3") << "nor the dialog's mode";
    EXPECT_TRUE(debug.matching("LINK SERVER").isEmpty());
    EXPECT_EQ(dialog->weekEditor()->getSchedule(), drawn);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ScheduleDialogAlone, ProfilesAreAddedRenamedAndDeletedWithTheirBoxes)
{
    // Answers the prompt for a name from the names added to it. With none waiting, the prompt is
    // cancelled.
    TextAnswers names;
    auto dialog = openFor(1, "No such profile", 3);
    QSignalSpy changed(dialog.get(), &COnlineSchedule::isChange);
    // "Add new..." is an entry of the list itself, at index 0, which matters when the profile
    // right after it is deleted.
    EXPECT_EQ(items(*dialog), (QStringList{"Add new...", "ALWAYS", "Days", "Nights", "Spare"}));
    EXPECT_EQ(dialog->profileCombo()->currentText(), "ALWAYS") << "the first profile for an unknown name";
    EXPECT_FALSE(dialog->weekEditor()->isEnabled()) << "the built-in profile is read-only";
    EXPECT_FALSE(button(*dialog, "scheduleRename")->isEnabled());
    EXPECT_FALSE(button(*dialog, "scheduleDelete")->isEnabled());

    // Leaving Days with an edit, then a cancelled and refused adds: back at
    // Days with the edit.
    choose(*dialog, "Days");
    EXPECT_TRUE(dialog->weekEditor()->isEnabled());
    // An edit that is not saved yet: each refused add below must come back to it and not to the
    // stored week.
    dialog->weekEditor()->setSchedule("10:00", "11:00", 1);
    const QString edited = dialog->weekEditor()->getSchedule();
    // The empty name stands for a cancelled prompt. Nights, ALWAYS and the text of the add entry
    // are taken. The last two are one byte over the limit of 63: 64 letters of one byte, and 32
    // letters that take two bytes each in UTF-8.
    for (const QString& name : {QString(), QString("Nights"), QString("ALWAYS"), QString("Add new..."),
                                QString(64, QLatin1Char('n')), QString(32, QChar(0x00e9))}) {
        SCOPED_TRACE(name.toStdString());
        m_boxes.clear();
        if (!name.isEmpty())
            names.add(name);
        choose(*dialog, "Add new...");
        // The combo must not stay on "Add new...", which has no week to show or to save.
        EXPECT_EQ(dialog->profileCombo()->currentText(), "Days");
        EXPECT_EQ(dialog->weekEditor()->getSchedule(), edited);
        EXPECT_EQ(items(*dialog).size(), 5);
        // Tells the two refusals apart by length: the longest taken name has 10 characters, the
        // names that are too long have 32 and 64.
        if (name.isEmpty())
            EXPECT_TRUE(m_boxes.texts().isEmpty());
        else if (name.size() < 30)
            EXPECT_EQ(m_boxes.texts(), QStringList{"Name already exists"});
        else
            EXPECT_EQ(m_boxes.texts(), QStringList{"The name is too long: at most 63 bytes."});
    }

    // A new profile: empty, editable, stored only by the save.
    names.add("Weekend");
    choose(*dialog, "Add new...");
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Weekend");
    // The text form of a week without periods.
    EXPECT_EQ(dialog->weekEditor()->getSchedule(), "(0,0)");
    EXPECT_TRUE(dialog->weekEditor()->isEnabled());
    EXPECT_EQ(m_client.scalar("SELECT COUNT(*) AS n FROM recordschedules WHERE Name = 'Weekend'", "n"), "0");

    // Renames are written at once; a stored name is refused too.
    choose(*dialog, "Spare");
    m_boxes.clear();
    names.add("ALWAYS");
    dialog->renameCurrentSchedule();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Name already exists"});
    names.add("Holidays");
    dialog->renameCurrentSchedule();
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Holidays");
    // Looked up by its GUID, so this shows the same record under a new name. Cameras refer to a
    // profile by GUID and are not affected.
    EXPECT_EQ(m_client.scalar("SELECT Name AS n FROM recordschedules WHERE Guid = 'sch-spare'", "n"), "Holidays");
    // The one signal is from the rename that succeeded. The refused adds, the new profile and the
    // refused rename sent none.
    EXPECT_EQ(changed.count(), 1);

    // In use: refused. Not in use: asked, then deleted.
    choose(*dialog, "Nights");
    m_boxes.clear();
    dialog->deleteCurrentSchedule();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Schedule is in use, you can not delete"});
    choose(*dialog, "Holidays");
    m_boxes.clear();
    // The answer has to be queued before the call, because the delete asks its question before it
    // returns.
    m_boxes.answer({"No"});
    dialog->deleteCurrentSchedule();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Are you sure to delete the current schedule?"});
    // The texts alone would not show that the box offers a way out.
    EXPECT_EQ(m_boxes.boxes()[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(m_client.scalar("SELECT COUNT(*) AS n FROM recordschedules WHERE Guid = 'sch-spare'", "n"), "1");
    m_boxes.answer({"Yes"});
    dialog->deleteCurrentSchedule();
    EXPECT_EQ(m_client.scalar("SELECT COUNT(*) AS n FROM recordschedules WHERE Guid = 'sch-spare'", "n"), "0");
    // The renamed profile had kept its place between Nights and Weekend, so removing it makes
    // Nights the current entry.
    EXPECT_EQ(items(*dialog), (QStringList{"Add new...", "ALWAYS", "Days", "Nights", "Weekend"}));
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Nights") << "the item before the deleted one";
    EXPECT_EQ(changed.count(), 2);

    // The save stores the new profile and Days' edit.
    writes(m_client);
    // Weekend is stored only now, and Days' edit has to have outlived all the switching, renaming
    // and deleting since it was drawn.
    EXPECT_TRUE(dialog->saveCurrentSchedule());
    EXPECT_EQ(m_client.scalar("SELECT Schedules AS s FROM recordschedules WHERE Name = 'Weekend'", "s"), "(0,0)");
    EXPECT_EQ(week(m_client, kDays), edited.toStdString());
}

TEST_F(ScheduleDialogAlone, DeletingTheFirstProfileLeavesTheOthersWeeksAlone)
{
    // With ALWAYS gone the first profile is Days; deleting it passes
    // through "Add new...", cancelled here.
    ASSERT_GE(m_client.admin().Execute(m_client.name(), "DELETE FROM recordschedules WHERE Name = 'ALWAYS'"), 0);
    TextAnswers names;
    // The dialog opens on Spare, so that Days is reached by a switch and Spare's week has been
    // shown before the delete.
    auto dialog = openFor(4, "Spare", 3);
    choose(*dialog, "Days");
    // Camera 4 is on Days, and a profile in use can't be deleted. With no storage records left, no
    // profile is in use.
    ASSERT_GE(m_client.admin().Execute(m_client.name(), "DELETE FROM storage"), 0);
    m_boxes.answer({"Yes"});
    // Days is at index 1, so the entry before it is "Add new...", and landing there opens the
    // prompt.
    dialog->deleteCurrentSchedule();
    EXPECT_EQ(items(*dialog), (QStringList{"Add new...", "Nights", "Spare"})) << m_boxes.texts().join(" | ").toStdString();
    // The single prompt shows that the delete really went through the add entry.
    EXPECT_EQ(names.asked(), QStringList{"Add profile Name:"});
    // Visiting both remaining profiles makes the dialog put away and load their weeks, which is
    // where Days' week could end up under another name.
    choose(*dialog, "Nights");
    choose(*dialog, "Spare");
    EXPECT_TRUE(dialog->saveCurrentSchedule());
    EXPECT_EQ(week(m_client, kNights), kNights.week) << "the deleted week went into no other profile";
    EXPECT_EQ(week(m_client, kSpare), kSpare.week);
}

TEST_F(ScheduleDialogAlone, FailedReadsAndWritesKeepTheEditsAndAssignNothing)
{
    // Storage that cannot be read could name the profile: no delete.
    auto dialog = openFor(1, "Nights", 3);
    choose(*dialog, "Spare");
    // A missing table makes the read fail. An emptied one would be read as no camera using the
    // profile, and the delete would go ahead.
    ASSERT_GE(m_client.admin().Execute(m_client.name(), "RENAME TABLE storage TO storage_away"), 0);
    dialog->deleteCurrentSchedule();
    EXPECT_EQ(m_boxes.texts(),
              QStringList{"The cameras' storage settings cannot be read, so the schedule is not deleted."});
    EXPECT_EQ(m_client.scalar("SELECT COUNT(*) AS n FROM recordschedules WHERE Guid = 'sch-spare'", "n"), "1");
    // The camera's storage record is needed again for the check after the failed save.
    ASSERT_GE(m_client.admin().Execute(m_client.name(), "RENAME TABLE storage_away TO storage"), 0);

    // A new profile the database refuses is given to no camera, and the
    // dialog keeps it to try again.
    TextAnswers names{{"Weekend"}};
    choose(*dialog, "Add new...");
    // Day numbers start at 1 here: day 6 begins at slot 5 * 288 = 1440 and 06:00 is 72 slots
    // later, which gives the (1512,1524) expected below.
    dialog->weekEditor()->setSchedule("06:00", "07:00", 6);
    // Set up only now, so that the earlier steps worked on a database that takes writes.
    ASSERT_TRUE(storage_test::refuseWrites(m_client, "recordschedules"));
    m_boxes.clear();
    writes(m_client);
    QSignalSpy changed(dialog.get(), &COnlineSchedule::isChange);
    EXPECT_FALSE(dialog->saveCurrentSchedule());
    EXPECT_EQ(m_boxes.texts(),
              QStringList{"The schedules could not be saved to the database! Your changes are kept; try saving again."});
    EXPECT_EQ(writes(m_client), QStringList());
    // The dialog shows Weekend, but the camera keeps Nights: pointing it at a profile that was not
    // stored would leave it without a week.
    EXPECT_EQ(storageValue(m_client, 1, "SchedulesGuid"), kNights.guid);
    EXPECT_EQ(dialog->profileCombo()->currentText(), "Weekend");
    EXPECT_EQ(dialog->weekEditor()->getSchedule(), "(1512,1524)");

    // A week too long for the record is refused before anything is written.
    m_boxes.clear();
    // 288 periods of 9 characters with 287 separators make 2879 characters, well over the 2047 a
    // record can hold.
    QStringList many;
    for (int i = 0; i < 288; ++i)
        many << QStringLiteral("(200,201)");
    dialog->weekEditor()->setSchedule(many.join(';'));
    EXPECT_FALSE(dialog->saveCurrentSchedule());
    EXPECT_EQ(m_boxes.texts(), QStringList{"The week holds too many periods to be stored (at most 2047 characters). "
                                           "Remove some periods first."});
    // Equal periods are not merged while drawn, so the count shows that the refusal changed
    // nothing.
    EXPECT_EQ(dialog->weekEditor()->scale(0)->blocks().size(), 288) << "the week stays as drawn";
}

TEST_F(ScheduleDialogAlone, SetPeriodRoundsTheEndUpAndRefusesShortPeriods)
{
    auto dialog = openFor(1, "Nights", 3);
    // The rows run in order on one dialog, and each expected text includes what earlier rows left.
    // The fifth row sets the second day to (552,576), which stays in the two after it.
    const struct {
        QTime start;
        QTime end;
        // The index in the day list: 0 for the whole week, 1 for the first day.
        int day;
        const char* written;  // null: refused
    } rows[] = {
        {QTime(10, 0), QTime(10, 4), 1, nullptr},
        {QTime(10, 0), QTime(9, 0), 1, nullptr},
        {QTime(10, 0), QTime(10, 5), 1, "(120,121);(528,576)"},
        {QTime(22, 0), QTime(23, 56), 1, "(264,288);(528,576)"},
        {QTime(22, 0), QTime(23, 59), 2, "(264,288);(552,576)"},
        {QTime(22, 0), QTime(23, 55), 1, "(264,287);(552,576)"},
        {QTime(10, 0), QTime(10, 7), 1, "(120,122);(552,576)"},
        {QTime(7, 3), QTime(7, 30), 0,
         "(84,90);(372,378);(660,666);(948,954);(1236,1242);(1524,1530);(1812,1818)"},
    };
    // An end inside a slot is rounded up: 23:56 gives 288 and 10:07 gives 122, while 23:55 falls
    // on a slot border and stays 287. A start is rounded down, so 07:03 becomes slot 84.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end.toString().toStdString());
        m_boxes.clear();
        // A refused period must leave the week exactly as it was, so its text is taken before the
        // attempt.
        const QString before = dialog->weekEditor()->getSchedule();
        dialog->startEdit()->setTime(row.start);
        dialog->endEdit()->setTime(row.end);
        dialog->dayCombo()->setCurrentIndex(row.day);
        dialog->setSchedule();
        if (row.written == nullptr) {
            EXPECT_EQ(m_boxes.texts(), QStringList{"Start time can not be less than the end time, and the interval can "
                                                   "not be less than 5 minutes"});
            EXPECT_EQ(dialog->weekEditor()->getSchedule(), before);
        } else {
            EXPECT_TRUE(m_boxes.texts().isEmpty());
            EXPECT_EQ(dialog->weekEditor()->getSchedule(), row.written);
        }
    }
}

TEST_F(ScheduleDialogAlone, AFreshDatabaseHoldsTheBuiltInProfile)
{
    EXPECT_EQ(m_client.scalar("SELECT Guid AS v FROM recordschedules WHERE Name = 'ALWAYS'", "v"),
              "00000000-0000-0000-0000-000000000001");
    // One period over all 7 * 288 slots, not yet cut into days as it is once the editor has saved
    // it.
    EXPECT_EQ(m_client.scalar("SELECT Schedules AS v FROM recordschedules WHERE Name = 'ALWAYS'", "v"), "(0,2016)");
    EXPECT_EQ(m_client.scalar("SELECT SchedulesType AS v FROM recordschedules WHERE Name = 'ALWAYS'", "v"), "1");
}
