// The manual add dialog over the test plug-ins and a scratch database: the
// 300 ms poll's buttons and count line, a dialog that cannot end while a
// probe runs, pre-filling, and adding the checked rows that connected.
#include "DeviceWorld.h"

#include <AddDevicesDlg.h>
#include <DeviceTable.h>
#include <TemplateWidget.h>

#include "ClientWorld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using device_test::DeviceWorld;
using device_test::foundDevice;
using yq_test::waitFor;

namespace {

// Most dialogs here are polled without being shown, and then isVisible() is false for all their
// children. isHidden() tells whether the widget itself was hidden, which is what the poll decides.
bool shown(const QWidget* w)
{
    return !w->isHidden();
}

// A hardware row with its address and a user, so that no default user is
// needed.
void type(TemplateWidget* row, const char* address, const char* port = "80")
{
    row->keyEdit()->setText(address);
    row->portEdit()->setText(port);
    row->userEdit()->setText("admin");
}

// Runs each test with one configured device and an administrator logged in. Calling the timer's
// slot through poll() lets a test read the buttons at once instead of waiting for the next tick.
class AddDevices : public DeviceWorld {
protected:
    CClientContent content() override
    {
        // 10.0.0.1, port 6858, is configured.
        CClientContent c = yqtest::deviceContent(1, 1);
        // The login is written into the content before it is returned, so the client the dialog
        // sees already has its user.
        device_test::logInAs(c, QD_USER_ADMINISTRATOR, true);
        return c;
    }
    // One poll, as the timer runs it.
    void poll(AddDevicesDlg& dialog) { dialog.onTimeout(); }
};

} // namespace

TEST_F(AddDevices, ANewDialogOffersNextStepAndCancelAndNextStepOnEmptyRowsDoesNothing)
{
    AddDevicesDlg dialog;
    ASSERT_EQ(1u, dialog.hardwareTable()->rows().size());
    ASSERT_EQ(1u, dialog.p2pTable()->rows().size());
    EXPECT_EQ(QSize(910, 580), dialog.size());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    poll(dialog);
    EXPECT_TRUE(shown(dialog.checkButton()) && dialog.checkButton()->isEnabled());
    EXPECT_TRUE(shown(dialog.cancelButton()) && dialog.cancelButton()->isEnabled());
    EXPECT_FALSE(shown(dialog.addButton()));
    EXPECT_FALSE(shown(dialog.countLabel()));
    dialog.checkButton()->click();
    poll(dialog);
    EXPECT_FALSE(dialog.hardwareTable()->rows()[0]->hasThread());
    EXPECT_FALSE(shown(dialog.countLabel()));
    // Other plug-in calls are allowed here; a connect is the one that would show that an empty row
    // was probed.
    for (const sdk_test::PluginCall& call : devicePlugin().calls())
        EXPECT_NE("QdConnectDevice", call.entry);
}

TEST_F(AddDevices, WhileAProbeRunsTheDialogCannotEnd)
{
    // While this value is 1 the plug-in's connect does not return, which keeps the probe running
    // for as long as the test needs. It has to be set before the click that starts the probe.
    devicePlugin().setResult("QdConnectDevice.hold", 1);
    AddDevicesDlg dialog;
    dialog.show();
    TemplateWidget* row = dialog.hardwareTable()->rows()[0];
    type(row, "10.0.0.50");
    poll(dialog);
    EXPECT_TRUE(dialog.checkButton()->isEnabled());
    dialog.checkButton()->click();
    // Waits until the probe's thread has reached the plug-in, so that the checks below run in the
    // middle of a probe and not before it.
    ASSERT_TRUE(waitFor([&] { return devicePlugin().calls().size() >= 1; }));
    ASSERT_TRUE(dialog.isProbing());
    poll(dialog);
    EXPECT_TRUE(shown(dialog.checkButton()));
    EXPECT_FALSE(dialog.checkButton()->isEnabled());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    EXPECT_FALSE(shown(dialog.addButton()));

    // Escape, a close, a reject and a second "Next step" change nothing.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    dialog.reject();
    // The two slots are called directly because their buttons are disabled by now and a click
    // would not reach them. The slots have to refuse by themselves while a probe runs.
    dialog.onCancelBtnClicked();
    dialog.onCheckBtnClicked();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(TemplateWidget::Checking, row->state());

    devicePlugin().setResult("QdConnectDevice.hold", 0);
    ASSERT_TRUE(waitFor([&] { return row->state() == TemplateWidget::ConnectOk; }, 20000));
    const std::vector<sdk_test::PluginCall> calls = devicePlugin().calls();
    EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(),
                               [](const sdk_test::PluginCall& c) { return c.entry == "QdConnectDevice"; }))
        << "the second Next step started no second probe";
    // Within a poll of the end the buttons follow the result.
    ASSERT_TRUE(waitFor([&] { return shown(dialog.addButton()); }, 2000));
    EXPECT_FALSE(shown(dialog.checkButton()));
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    EXPECT_EQ("1 of 1 device(s) will be added to your system.", dialog.countLabel()->text());
    // The same call that was refused during the probe now ends the dialog.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// Three rows cover the cases: one that connects and stays ticked, one that connects and is
// unticked, and one that is configured already. Only the first may reach the database.
TEST_F(AddDevices, AddTakesTheCheckedRowsThatConnected)
{
    AddDevicesDlg dialog;
    DeviceTable* table = dialog.hardwareTable();
    type(table->rows()[0], "10.0.0.60");
    // A click into the address field of the last row appends an empty row, which the next line
    // fills. Two such clicks turn the single first row into three; the third row is not clicked,
    // so no fourth appears.
    QTest::mouseClick(table->rows()[0]->keyEdit(), Qt::LeftButton);
    type(table->rows()[1], "10.0.0.61");
    QTest::mouseClick(table->rows()[1]->keyEdit(), Qt::LeftButton);
    type(table->rows()[2], "10.0.0.1", "6858");
    ASSERT_EQ(3u, table->rows().size());
    dialog.checkButton()->click();
    // Read without waiting: the address and port match the configured device, so the row has its
    // state as soon as the click returns.
    EXPECT_EQ(TemplateWidget::AlreadyAdded, table->rows()[2]->state());
    ASSERT_TRUE(waitFor([&] { return !dialog.isProbing(); }, 20000));
    ASSERT_TRUE(waitFor([&] {
        return table->rows()[0]->state() == TemplateWidget::ConnectOk &&
               table->rows()[1]->state() == TemplateWidget::ConnectOk;
    }));
    // The probe's answer: the protocol it logged in with.
    EXPECT_EQ("Quendra,IPC", table->rows()[0]->protocolBox()->currentText());
    // A row that connected is ticked, so this click unticks it. Of three rows two connected and
    // one of these stays ticked, hence "1 of 3".
    table->rows()[1]->checkBox()->click();
    poll(dialog);
    EXPECT_EQ("1 of 3 device(s) will be added to your system.", dialog.countLabel()->text());
    EXPECT_TRUE(shown(dialog.countLabel()));
    ASSERT_TRUE(dialog.addButton()->isEnabled());
    dialog.addButton()->click();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_EQ("1", scalar("SELECT COUNT(*) AS v FROM device"));
    EXPECT_EQ("10.0.0.60", scalar("SELECT IPAddress AS v FROM device"));
}

TEST_F(AddDevices, ARefusedAddSaysSoAndKeepsTheRows)
{
    AddDevicesDlg dialog;
    dialog.show();
    type(dialog.hardwareTable()->rows()[0], "10.0.0.70");
    dialog.checkButton()->click();
    ASSERT_TRUE(waitFor([&] { return dialog.hardwareTable()->rows()[0]->state() == TemplateWidget::ConnectOk; }, 20000));
    poll(dialog);
    // Released after the probe has connected, so that the row is ready to be added and the add
    // itself is what fails.
    CSystemInfo::ReleaseInstence();
    QString told;
    // Must exist before the click: the message box is modal and click() does not return until
    // something has answered it. Every dialog is dismissed, but only the text of a message is
    // kept.
    device_test::ModalAnswers answers([&](const AskedDialog& box) {
        if (box.kind == AskedDialog::Message)
            told = box.text;
        return DialogAnswer::dismiss();
    });
    dialog.addButton()->click();
    EXPECT_TRUE(told.contains("could not be added")) << told.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(1, dialog.hardwareTable()->getCheckedDeviceCount());
    // The release above also ended the database connection the fixture's query uses, so it is made
    // again before the rows are counted.
    connectDatabase();
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM device"));
}

// The device type picks the table: two ordinary records go to the hardware table in their given
// order, the P2P recorder to the other one, where it takes the place of the empty first row.
TEST_F(AddDevices, PrefillingPutsP2PDevicesIntoTheirOwnTable)
{
    AddDevicesDlg dialog;
    dialog.initDevices({foundDevice("10.0.0.80", 1), foundDevice("10.0.0.81", 1),
                        foundDevice("", 4, QD_DEVICE_TYPE_P2P_NVR)});
    ASSERT_EQ(2u, dialog.hardwareTable()->rows().size()) << "no empty row after them";
    EXPECT_EQ("10.0.0.81", dialog.hardwareTable()->rows()[1]->keyEdit()->text());
    ASSERT_EQ(1u, dialog.p2pTable()->rows().size());
    // The P2P record has an empty address, and its row shows a key that starts with "mac-"
    // instead.
    EXPECT_EQ("mac-", dialog.p2pTable()->rows()[0]->keyEdit()->text());
    EXPECT_EQ("P2P NVR/XVR", dialog.p2pTable()->rows()[0]->protocolBox()->currentText());
    EXPECT_EQ(3, dialog.hardwareTable()->getTotalDeviceCount() + dialog.p2pTable()->getTotalDeviceCount());
}

namespace {

// A store that runs the event loop for a while on every read, as the
// desktop's does while it waits for its answer.
class EventLoopStore : public MemoryCredentialStore {
public:
    explicit EventLoopStore(std::unique_ptr<CredentialStore> inner) : m_inner(std::move(inner)) {}
    // The nested loop delivers timers and input events for 50 ms while the caller still waits for
    // its password. Only then is the wrapped store asked, so the answer is the real one.
    bool password(const QString& account, QString* password) override
    {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        return m_inner->password(account, password);
    }

private:
    std::unique_ptr<CredentialStore> m_inner;
};

} // namespace

TEST_F(AddDevices, WhileTheDefaultUsersAreReadTheDialogTakesNoInputAndDoesNotEnd)
{
    // One default user is stored and the row below gets an address but no user, which makes "Next
    // step" read the stored users before it can probe.
    m_users.save({{"fallback", "pw"}});
    DefaultDeviceUsers::setStoreProvider(
        [this] { return std::make_unique<EventLoopStore>(m_users.store().open()); });
    AddDevicesDlg dialog;
    dialog.show();
    TemplateWidget* row = dialog.hardwareTable()->rows()[0];
    row->keyEdit()->setText("10.0.0.90");
    bool visible = false;
    // Queued before the click, because click() does not return until the users are read. At 10 ms
    // it fires inside the store's 50 ms loop, so its body runs in the middle of the read.
    QTimer::singleShot(10, [&] {
        dialog.reject();
        dialog.close();
        visible = dialog.isVisible();
        // Typing and clicking reach nothing inside the dialog.
        QTest::keyClick(row->keyEdit(), Qt::Key_Backspace);
        QTest::mouseClick(dialog.checkButton(), Qt::LeftButton);
    });
    dialog.checkButton()->click();
    EXPECT_TRUE(visible);
    EXPECT_EQ("10.0.0.90", row->keyEdit()->text().toStdString());
    ASSERT_TRUE(waitFor([&] { return row->state() == TemplateWidget::ConnectOk; }, 20000));
    EXPECT_EQ("fallback", row->userEdit()->text().toStdString()) << "the probe had the default user";
    // Input reaches the dialog again once the users are read.
    const bool checked = row->checkBox()->isChecked();
    QTest::mouseClick(row->checkBox(), Qt::LeftButton);
    EXPECT_NE(checked, row->checkBox()->isChecked());
}

TEST_F(AddDevices, ALongListFillsSomeRowsAtATurnAndNextStepWaitsForAll)
{
    std::vector<__tagQdDeviceNetParam> found;
    // Three full turns and one row more, so the last turn is a partial one and the end of the list
    // is tested too.
    const int count = AddDevicesDlg::kRowsPerTurn * 3 + 1;
    for (int i = 0; i < count; ++i)
        found.push_back(foundDevice("10.0.2." + std::to_string(i + 1), 1));
    AddDevicesDlg dialog;
    dialog.initDevices(found);
    // The first turn runs inside initDevices; the others need the event loop, which has not run
    // yet at this point.
    EXPECT_EQ(static_cast<size_t>(AddDevicesDlg::kRowsPerTurn), dialog.hardwareTable()->rows().size());
    ASSERT_TRUE(dialog.isFilling());
    poll(dialog);
    EXPECT_FALSE(dialog.checkButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    dialog.onCheckBtnClicked();
    EXPECT_FALSE(dialog.hardwareTable()->rows()[0]->hasThread()) << "no probe before every row is there";
    ASSERT_TRUE(waitFor([&] { return !dialog.isFilling(); }));
    ASSERT_EQ(static_cast<size_t>(count), dialog.hardwareTable()->rows().size());
    EXPECT_EQ("10.0.2." + std::to_string(count), dialog.hardwareTable()->rows().back()->keyEdit()->text().toStdString());
    poll(dialog);
    EXPECT_TRUE(dialog.checkButton()->isEnabled());
}

TEST_F(AddDevices, ProbeResultsAreShownSomeRowsAtATurnAndTheTableIsBusyUntilTheyAre)
{
    DeviceTable table(DeviceTable::Hardware);
    // Two full turns and one row, so the results cannot all be shown in a single turn.
    const int rows = DeviceTable::kRowsPerTurn * 2 + 1;
    for (int i = 0; i < rows; ++i) {
        __tagQdDeviceNetParam record = foundDevice("10.0.3." + std::to_string(i + 1), 1);
        table.addNewRow(record);
    }
    // The probes hold in their connects until every row has started one.
    devicePlugin().setResult("QdConnectDevice.hold", 1);
    table.startChecking();
    ASSERT_TRUE(waitFor([&] { return table.rows().back()->isProbing(); }));
    devicePlugin().setResult("QdConnectDevice.hold", 0);
    // Every probe ends on its thread; their results wait in the event queue.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A probe disconnects after its connect, so one disconnect per row tells that the plug-in work
    // of all probes is over.
    auto disconnects = [&] {
        const std::vector<sdk_test::PluginCall> calls = devicePlugin().calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const sdk_test::PluginCall& c) { return c.entry == "QdDisConnectDevice"; });
    };
    // Sleeps instead of using waitFor, which would run the event loop and deliver the results.
    // Keeping them in the queue is the point of this test.
    while (disconnects() < rows && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(rows, disconnects());
    // Gives the threads time to post their results after the disconnect. The table still has to
    // count as busy, although no probe is at work any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(table.isAllFinished()) << "results not shown yet";
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(table.rows().begin(), table.rows().end(),
                           [](TemplateWidget* r) { return r->state() == TemplateWidget::ConnectOk; });
    }));
    EXPECT_TRUE(table.isAllFinished());
    // Every row that connected is ticked without a click.
    EXPECT_EQ(rows, table.getCheckedDeviceCount());
}
