// The device management page over the test plug-ins and a scratch
// database: summaries, row and select-all boxes, delete, "Add to", edit,
// the search kinds, and what a user without the management right is
// offered.
#include "DeviceWorld.h"

#include <AddDevicesDlg.h>
#include <AddDevicesWidget.h>
#include <CheckBoxHeaderView.h>
#include <DeviceTable.h>
#include <EditDevicesDlg.h>
#include <TemplateWidget.h>
#include <YqDeviceMgrPage.h>

#include "ClientWorld.h"

#include <AddedDeviceModel.h>
#include <NetDeviceModel.h>
#include <NetDeviceSearcher.h>

#include <Logsmith/Logsmith.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <mutex>

using device_test::DeviceWorld;
using device_test::foundDevice;
using device_test::ModalAnswers;
using yq_test::waitFor;

namespace {

// The page is driven through its own tables, buttons and menu, and the outcome is read from the
// models, the database, the plug-in's recorded calls and the log. DevicePage prepares three
// configured and two found devices and shows the page once its data is there; OperatorPage reuses
// all of it with another user. Dialogs opened by a click are answered by a ModalAnswers object,
// which must exist before the click. Several tests release the system information object midway to
// have a change refused.
const char* const kSummaryEnd = " )";

class DevicePage : public DeviceWorld {
protected:
    void SetUp() override
    {
        DeviceWorld::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here.
        if (HasFatalFailure())
            return;
        // The plug-in is given its devices before the page exists, so that the first search finds
        // them. Their 2 and 4 channels make the 6 in the online summary.
        devicePlugin().setFoundDevices({foundDevice("10.0.1.1", 2), foundDevice("10.0.1.2", 4)},
                                       sdk_test::When::Inside);
        // Three configured devices of 4, 4 and 8 channels, added by a Super
        // User where the page's user may add none.
        __tagQdUserInfo user;
        qd::zeroFill(user);
        (*m_client)->GetCurrentUserInfo(&user);
        // An operator may not add devices. In that case another account is logged in for the
        // adding alone.
        const bool adder = user.userType != QD_USER_OPERATOR;
        if (!adder)
            ASSERT_TRUE(testing_support::logInAsStoredUser(m_db, "user-adder", "adder", QD_USER_SUPER, kPassword));
        ASSERT_TRUE(yqAddedDeviceModel()->addDevice(
            {foundDevice("10.0.0.11", 4), foundDevice("10.0.0.12", 4), foundDevice("10.0.0.13", 8)}));
        // The original account returns before the page is built, so the page sees that user's
        // rights. The name was read into user before the switch.
        if (!adder)
            ASSERT_TRUE(testing_support::useOwnAccount(m_db, qd::readText(user.userName), kPassword));
        m_page = std::make_unique<YqDeviceMgrPage>();
        m_page->resize(1500, 900);
        m_page->show();
        // The tests click at positions taken from the tables' layout, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        // Each test starts with the opening search finished, so both online rows are there and no
        // search is still open.
        ASSERT_TRUE(waitFor([] { return !yqNetDeviceSearcher()->isSearching(); }));
    }
    void TearDown() override
    {
        // The page goes before the base fixture takes down what was set up ahead of it.
        m_page.reset();
        DeviceWorld::TearDown();
    }

    AddDevicesWidget* body() const { return m_page->body(); }
    QTableView* added() const { return body()->devicesTable(); }
    QTableView* online() const { return body()->onlineTable(); }

    // A click on a row's first cell at x of the table (its own coordinates).
    void clickRow(QTableView* table, int row, int x)
    {
        QWidget* viewport = table->viewport();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // Mouse events take viewport coordinates, so the viewport's offset in the table is
        // subtracted: with a frame one pixel wide, x 18 becomes 17. The y from visualRect is in
        // viewport coordinates already.
        const QPoint at(x - viewport->geometry().x(), cell.center().y());
        // The real cursor moves too, so code that asks QCursor::pos() sees the same place as the
        // event.
        QCursor::setPos(viewport->mapToGlobal(at));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // As a mouse gives it: a click, then the second press of the double
    // click.
    void doubleClick(QTableView* table, const QPoint& at)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    int checkedRows() const
    {
        // With false the model gives the ticked rows, 1 after one box is clicked. The edit test
        // passes true and gets a row although none is ticked.
        return static_cast<int>(yqAddedDeviceModel()->getCheckedDevices(false).size());
    }
    // Asks the database itself, so a change that reached only the model would show up.
    std::string deviceCount() { return scalar("SELECT COUNT(*) AS v FROM device"); }

    std::unique_ptr<YqDeviceMgrPage> m_page;
};

// Every log line written while it lives.
class LogLines {
public:
    LogLines()
    {
        // The hook keeps a pointer to this object, so the destructor has to remove it. The mutex
        // is there because lines may be written from other threads.
        Logsmith::SetCaptureHook([this](int, const std::string& function, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text += function + " " + text + "\n";
        });
    }
    ~LogLines() { Logsmith::SetCaptureHook({}); }
    std::string take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        // Swapping empties the store, so the next call returns only the lines written since this
        // one.
        text.swap(m_text);
        return text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

} // namespace

TEST_F(DevicePage, SummariesAndCheckBoxesFollowTheRows)
{
    // 4 + 4 + 8 channels make 16. The total counts all devices, not just the selected ones, and
    // stays at 16 below while the selection changes.
    EXPECT_EQ("Added Devices    ( Devices:3, Selected:0, Total Channels:16 )",
              body()->addedSummary()->text().toStdString());
    EXPECT_EQ("Online Devices    ( Devices:2, Selected:0, Total Channels:6 )",
              body()->onlineSummary()->text().toStdString());
    EXPECT_EQ(8, m_page->pageData().pageType);

    // The box is the table's left 18 pixels; a click further right only
    // selects the row.
    clickRow(added(), 1, 18);
    EXPECT_EQ(1, checkedRows());
    EXPECT_EQ("Added Devices    ( Devices:3, Selected:1, Total Channels:16 )",
              body()->addedSummary()->text().toStdString());
    // One pixel past the box the click makes row 0 current and leaves the single tick on row 1
    // alone.
    clickRow(added(), 0, 19);
    EXPECT_EQ(1, checkedRows());
    EXPECT_EQ(0, added()->currentIndex().row());

    // Every row checked one by one leaves the header's box as it was.
    clickRow(added(), 0, 5);
    // Rows 0 and 2 join row 1, which is still ticked, to make three.
    clickRow(added(), 2, 5);
    EXPECT_EQ(3, checkedRows());
    EXPECT_FALSE(body()->devicesHeader()->isChecked());

    // Select-all, then one row unchecked, which clears the header's box.
    QTest::mouseClick(body()->devicesHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, body()->devicesHeader()->height() / 2));
    EXPECT_TRUE(body()->devicesHeader()->isChecked());
    // This click unticks row 1, leaving two of the three.
    clickRow(added(), 1, 5);
    EXPECT_FALSE(body()->devicesHeader()->isChecked());
    EXPECT_EQ(2, checkedRows());
    EXPECT_TRUE(body()->addedSummary()->text().endsWith(QString("Selected:2, Total Channels:16") + kSummaryEnd));

    clickRow(online(), 0, 5);
    EXPECT_EQ("Online Devices    ( Devices:2, Selected:1, Total Channels:6 )",
              body()->onlineSummary()->text().toStdString());
}

TEST_F(DevicePage, DeleteTakesTheCheckedRowsOrElseTheCurrentOne)
{
    QStringList asked;
    QString answer = "Ok";
    // The handler reads answer by reference, so the test can change the reply between clicks. A
    // dialog that is not a message is noted as "?", which would fail the comparison below.
    ModalAnswers answers([&](const AskedDialog& box) {
        asked << (box.kind == AskedDialog::Message ? box.title + "|" + box.text : QString("?"));
        return answer == "Escape" ? DialogAnswer::cancel() : DialogAnswer::press(answer);
    });
    clickRow(added(), 0, 5);
    clickRow(added(), 2, 5);
    clickRow(added(), 1, 100); // current, not checked
    body()->deleteButton()->click();
    EXPECT_EQ(QStringList{"Question|Are you sure you want to delete?"}, asked);
    EXPECT_EQ("1", deviceCount());
    ASSERT_EQ(1, yqAddedDeviceModel()->rowCount());
    EXPECT_EQ("10.0.0.12", yqAddedDeviceModel()->index(0, 2).data().toString());
    EXPECT_FALSE(body()->devicesHeader()->isChecked());

    // Nothing checked: the current row, after the question.
    for (const char* no : {"Cancel", "Escape"}) {
        answer = no;
        clickRow(added(), 0, 100);
        body()->deleteButton()->click();
        EXPECT_EQ("1", deviceCount()) << no;
    }
    // The last device is still the current row from the loop's click, so the button alone is
    // enough.
    answer = "Ok";
    body()->deleteButton()->click();
    EXPECT_EQ("0", deviceCount());
    // One question for the ticked rows, two declined and one accepted make four.
    EXPECT_EQ(4, answers.count());
    // Nothing checked and no current row: no question.
    body()->deleteButton()->click();
    EXPECT_EQ(4, answers.count());
}

TEST_F(DevicePage, ARefusedDeleteSaysSoAndTheListShowsWhatIsConfigured)
{
    QStringList told;
    ModalAnswers answers([&](const AskedDialog& box) {
        told << (box.kind == AskedDialog::Message ? box.text : QString());
        return DialogAnswer::press("Ok");
    });
    clickRow(added(), 0, 5);
    // Without the system information object the delete is refused, after the question has been
    // answered with Ok.
    CSystemInfo::ReleaseInstence();
    body()->deleteButton()->click();
    // The question comes first and the refusal second. The size is asserted because told[1] is
    // read next.
    ASSERT_EQ(2, told.size());
    EXPECT_TRUE(told[1].contains("could be deleted")) << told[1].toStdString();
    EXPECT_EQ(3, yqAddedDeviceModel()->rowCount());
}

TEST_F(DevicePage, AddToHandsTheAddDialogCopiesWithoutCredentials)
{
    QString info;
    std::vector<std::pair<QString, QString>> credentials;
    int hardwareRows = 0;
    ModalAnswers answers([&](const AskedDialog& asked) {
        if (asked.kind == AskedDialog::Message) {
            info = asked.title + "|" + asked.text;
            return DialogAnswer::press("Ok");
        }
        return device_test::handleDialog<AddDevicesDlg>([&](AddDevicesDlg& dialog) {
            // The rows belong to the dialog, so their texts are copied while it is open. Rejecting
            // it then adds nothing.
            hardwareRows = static_cast<int>(dialog.hardwareTable()->rows().size());
            for (TemplateWidget* row : dialog.hardwareTable()->rows())
                credentials.emplace_back(row->userEdit()->text(), row->passwordEdit()->text());
            dialog.reject();
        });
    });
    body()->addToButton()->click();
    EXPECT_EQ("|Please checks some devices to add!", info);

    clickRow(online(), 0, 5);
    clickRow(online(), 1, 5);
    body()->addToButton()->click();
    // This count also keeps the loop below from passing on an empty list.
    EXPECT_EQ(2, hardwareRows);
    for (const auto& c : credentials) {
        EXPECT_EQ("", c.first);
        EXPECT_EQ("", c.second);
    }
    for (YQ::_NetDeviceInfo* row : yqNetDeviceModel()->getCheckedDevices(true))
        EXPECT_EQ("found-secret", qd::readText(row->device.password)) << "the found devices keep theirs";
}

TEST_F(DevicePage, AnEditChangesTheFormsFieldsOfTheDevicesOwnRecord)
{
    // The pointer is taken before the edit and read after it, which shows that the same record was
    // changed and not replaced.
    CTreeNodeInfo* node = yqAddedDeviceModel()->getCheckedDevices(true)[0]->node;
    __tagQdDeviceParam* device = node->GetDeviceParam();
    // Fields the form never shows.
    qd::writeText(device->serverKey, "key-x");
    device->valueA = 7;
    const std::string guid = qd::readText(device->guid);
    QString title;
    // One handler serves both edits: it fills in and accepts the form, and presses Ok on a
    // message.
    ModalAnswers answers([&](const AskedDialog& asked) {
        if (asked.kind == AskedDialog::Message)
            return DialogAnswer::press("Ok");
        return device_test::handleDialog<EditDevicesDlg>([&](EditDevicesDlg& dialog) {
            title = dialog.windowTitle();
            dialog.nameEdit()->setText("Renamed");
            dialog.portEdit()->setText("7000");
            dialog.okButton()->click();
        });
    });
    // Column 1 is used because the first column holds the check box.
    const QRect cell = added()->visualRect(yqAddedDeviceModel()->index(0, 1));
    QCursor::setPos(added()->viewport()->mapToGlobal(cell.center()));
    QSignalSpy doubleClicked(added(), &QTableView::doubleClicked);
    doubleClick(added(), cell.center());
    // Makes sure the view reported one double click, so the dialog that opened came from it.
    EXPECT_EQ(1, doubleClicked.count());
    EXPECT_EQ("Edit Devices", title);
    EXPECT_EQ("Renamed", qd::readText(device->name));
    EXPECT_EQ(7000, device->port);
    EXPECT_EQ("key-x", qd::readText(device->serverKey));
    EXPECT_EQ(7, device->valueA);
    EXPECT_EQ(guid, qd::readText(device->guid));
    EXPECT_EQ("found-secret", qd::readText(device->password));
    // The new name must be in the database as well as in the record.
    EXPECT_EQ("Renamed", scalar("SELECT DisplayName AS v FROM device WHERE IPAddress = '10.0.0.11'"));

    // Refused: said so, and the device stays as it was.
    CSystemInfo::ReleaseInstence();
    added()->setCurrentIndex(yqAddedDeviceModel()->index(0, 0));
    // The title is cleared so that the next check proves the form opened a second time.
    title.clear();
    body()->editButton()->click();
    EXPECT_EQ("Edit Devices", title);
    EXPECT_EQ("Renamed", qd::readText(device->name));
    // Two edit forms and one refusal make three, so the first edit, which succeeded, showed no
    // message.
    EXPECT_EQ(3, answers.count()) << "the refusal's message";
}

TEST_F(DevicePage, TheSearchKindsDecideTheNextSearch)
{
    LogLines log;
    // The plug-in's list of calls keeps growing, so each case compares with the number taken
    // before it.
    auto starts = [&] {
        int n = 0;
        for (const sdk_test::PluginCall& call : devicePlugin().calls())
            n += call.entry == "QdStartSearchDevice" ? 1 : 0;
        return n;
    };
    // The last case has neither kind ticked and expects both searches, the same as with both
    // ticked.
    const struct {
        bool onvif;
        bool quendra;
        bool onvifSearch;
        int quendraSearches;
    } cases[] = {{true, true, true, 1}, {false, true, false, 1}, {true, false, true, 0}, {false, false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.onvif) + std::to_string(c.quendra));
        // Choosing a kind in the menu starts nothing.
        const int before = starts();
        // trigger() flips the tick, so it is called only where the state differs from the case's.
        if (body()->onvifAction()->isChecked() != c.onvif)
            body()->onvifAction()->trigger();
        if (body()->quendraAction()->isChecked() != c.quendra)
            body()->quendraAction()->trigger();
        EXPECT_EQ(before, starts());
        // Drops the lines written so far, so the check below sees this search alone.
        log.take();
        body()->refreshButton()->click();
        EXPECT_TRUE(body()->busyLabel()->isVisible());
        // A search is open: a second Refresh only says so.
        if (yqNetDeviceSearcher()->isSearching()) {
            body()->refreshButton()->click();
            EXPECT_EQ("Searching devices...", QToolTip::text());
        }
        ASSERT_TRUE(waitFor([] { return !yqNetDeviceSearcher()->isSearching(); }));
        EXPECT_FALSE(body()->busyLabel()->isVisible());
        // The ONVIF search is recognised by its log line, which must be there exactly when that
        // kind is expected.
        EXPECT_EQ(c.onvifSearch, log.take().find("no LAN search for vendor 14") != std::string::npos);
        EXPECT_EQ(before + c.quendraSearches, starts());
    }
}

// The inherited SetUp runs with this content, so it takes the path that adds the devices under
// another account and then returns to the operator.
class OperatorPage : public DevicePage {
protected:
    CClientContent content() override
    {
        CClientContent c = yqtest::deviceContent(0, 0);
        device_test::logInAs(c, QD_USER_OPERATOR, true);
        c.user.rights.ViewLive = 1;
        return c;
    }
};

TEST_F(OperatorPage, AnOperatorIsOfferedNoChangeEvenWithTheManagementRight)
{
    for (QPushButton* button : {body()->addButton(), body()->editButton(), body()->deleteButton(),
                                body()->addToButton()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(body()->refreshButton()->isEnabled());

    // Any dialog would be cancelled and counted, so a count of 0 at the end means that none
    // opened.
    ModalAnswers answers([](const AskedDialog&) { return DialogAnswer::cancel(); });
    // Rows are ticked in both tables, so the handlers cannot stop merely for want of a selection.
    clickRow(added(), 0, 5);
    clickRow(online(), 0, 5);
    // The slots are called directly because a disabled button would swallow the click.
    body()->onDeleteBtnClicked();
    body()->onAddBtnClicked();
    body()->onEditBtnClicked();
    body()->onAddToBtnClicked();
    doubleClick(added(), added()->visualRect(yqAddedDeviceModel()->index(0, 1)).center());
    // Gives a dialog opened late, from a queued call, time to appear before the count is read.
    yq_test::spin(50);
    EXPECT_EQ(0, answers.count());
    EXPECT_EQ("3", deviceCount());
}
