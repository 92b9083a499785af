// The watchdog's reaction to each status of the two services, with the
// registration programs as settings (absent, succeeding, failing) and the
// service calls and boxes answered by the test.
#include <CMonitoringService.h>
#include <ConnectionServer.h>
#include <ServiceControl.h>
#include <DialogAnswerer.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

// What the settings give as registration program: None leaves no settings file, the other two name
// a script that exits with 0 or 3.
enum class Program { None, Succeeds, Fails };

// One row of the table: the answers fed to the monitor first, then the boxes, start calls and
// timer state expected of it.
struct Case {
    const char* what;
    bool server; // ServiceStatus, else MysqlStatus
    int status;
    Program program;
    // The index of the button to press, 0 accepting and 1 declining in these rows. An index
    // outside the buttons dismisses the box.
    int answer; // to a question box
    // Returned by the replaced start call; the rows with 0 expect the box about a failed start.
    int startResult;
    std::vector<std::string> boxes;
    std::vector<std::string> starts;
    // False only in database rows: on an error, when no program is set and after a failed start. A
    // failed registration leaves the timer running.
    bool timerRuns; // after the call, started before it
};

class MonitoringServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        setConnectionServerFolder(m_folder.path());
        m_dialogs = std::make_unique<DialogAnswerer>();
        m_dialogs->when(DialogAnswerer::ofKind(AskedDialog::Message), [this](const AskedDialog& box) {
            EXPECT_EQ(box.parent, nullptr);
            m_boxes.push_back(box.text.toStdString());
            // A box with a single button is a notice and gets that button, so a row's answer of 1
            // counts only for the question.
            const int answer = box.buttons.size() > 1 ? m_answer : 0;
            return answer >= 0 && answer < box.buttons.size() ? DialogAnswer::pressIndex(answer)
                                                              : DialogAnswer::dismiss();
        });
    }
    // The service functions capture locals of the test body, which are gone by now; they are
    // dropped here so that no later test calls into them.
    void TearDown() override
    {
        m_dialogs.reset();
        setServiceManager({});
        setConnectionServerFolder(QString());
    }

    // The registration program a setting names: it records its arguments.
    void setProgram(Program program)
    {
        const QString ini = m_folder.path() + "/WardexManagementConfig.ini";
        // Removes the previous row's settings, since None returns without writing new ones.
        QFile::remove(ini);
        if (program == Program::None)
            return;
        const QString script = m_folder.path() + "/register.sh";
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes its arguments one to a line beside itself and only then exits, so a
        // failing registration leaves its record too.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nexit "
                   + QByteArray(program == Program::Succeeds ? "0" : "3") + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(ini);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // Both keys name the same script, so the recorded arguments are what tells the two
        // registrations apart.
        settings.write("[MONITOR]\nSERVER_REGISTRATION=" + script.toUtf8() + "\nDATABASE_REGISTRATION="
                       + script.toUtf8() + "\n");
    }

    // Empty means the program never ran: run without arguments, the script would still write a
    // newline.
    std::string arguments() const
    {
        QFile file(m_folder.path() + "/arguments");
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir m_folder;
    std::vector<std::string> m_boxes;
    int m_answer = 0;
    std::unique_ptr<DialogAnswerer> m_dialogs;
};

TEST_F(MonitoringServiceTest, EachStatusGetsItsBoxRegistrationOrStart)
{
    const std::vector<std::string> none;
    // The statuses are 0 for an error, 1 for a missing service, 3 for running and 4 for stopped.
    // The server is started only after a question, the database without one.
    const Case cases[] = {
        {"server running", true, 3, Program::Succeeds, 0, 1, none, none, true},
        {"server error", true, 0, Program::Succeeds, 0, 1, {"Wardex Service Error"}, none, true},
        {"server missing, no program set", true, 1, Program::None, 0, 1, {"Wardex Service does not exist!"}, none,
         true},
        {"server missing, registered", true, 1, Program::Succeeds, 0, 1, none, none, true},
        {"server missing, registration failed", true, 1, Program::Fails, 0, 1,
         {"Registration Wardex Service Failed"}, none, true},
        {"server stopped, not to be opened", true, 4, Program::None, 1, 1,
         {"Wardex Service is stopped,whether to open service?"}, none, true},
        {"server stopped, opened", true, 4, Program::None, 0, 1,
         {"Wardex Service is stopped,whether to open service?"}, {"Orvane_Server"}, true},
        {"server stopped, start failed", true, 4, Program::None, 0, 0,
         {"Wardex Service is stopped,whether to open service?", "Start Wardex Service Failed"}, {"Orvane_Server"},
         true},
        {"database running", false, 3, Program::Succeeds, 0, 1, none, none, true},
        {"database error", false, 0, Program::Succeeds, 0, 1, {"Mysql service Error"}, none, false},
        {"database missing, no program set", false, 1, Program::None, 0, 1, {"Mysql service does not exist!"}, none,
         false},
        {"database missing, registered and started", false, 1, Program::Succeeds, 0, 1, none, {"RUZIVIV"}, true},
        {"database missing, registered, start failed", false, 1, Program::Succeeds, 0, 0,
         {"Mysql service is stopped,Start Service Failed"}, {"RUZIVIV"}, false},
        {"database missing, registration failed", false, 1, Program::Fails, 0, 1,
         {"Registration Mysql Service Failed"}, none, true},
        {"database stopped, started without asking", false, 4, Program::None, 0, 1, none, {"RUZIVIV"}, true},
        {"database stopped, start failed", false, 4, Program::None, 0, 0,
         {"Mysql service is stopped,Start Service Failed"}, {"RUZIVIV"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setProgram(c.program);
        // Without this, a row that runs no program would read the arguments of the row before.
        QFile::remove(m_folder.path() + "/arguments");
        std::vector<std::string> checked;
        std::vector<std::string> started;
        // Only the check and the start are replaced; no row is expected to stop a service.
        setServiceManager({
            [&](const char* name) {
                checked.push_back(name);
                return c.status;
            },
            [&](const char* name) {
                started.push_back(name);
                return c.startResult;
            }});
        m_boxes.clear();
        m_answer = c.answer;
        CMonitoringService monitor;
        QTimer* timer = monitor.findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        // An hour is long enough that the timer stays active without firing during the row, so an
        // inactive timer afterwards means that the call stopped it.
        timer->start(3600000);
        if (c.server)
            monitor.ServiceStatus();
        else
            monitor.MysqlStatus();
        // One entry also means that the status is not asked a second time after a registration or
        // a start.
        EXPECT_EQ(checked, std::vector<std::string>{c.server ? "Orvane_Server" : "RUZIVIV"});
        EXPECT_EQ(m_boxes, c.boxes);
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(timer->isActive(), c.timerRuns);
        // The script runs only for a missing service with a program set. Whether it succeeds makes
        // no difference here.
        const bool registered = c.status == 1 && c.program != Program::None;
        // The server's program gets one argument, the path of the running application, here the
        // test itself. The database's program gets two, the switch and the service name.
        const std::string expected = !registered ? ""
                                     : c.server  ? QCoreApplication::applicationFilePath().toStdString() + "\n"
                                                 : "-install\nRUZIVIV\n";
        EXPECT_EQ(arguments(), expected);
    }
}

TEST_F(MonitoringServiceTest, AMonitorNobodyStartsNeverPolls)
{
    int checks = 0;
    setServiceManager({
        [&](const char*) {
            // The status 4 returned below would bring up a question box if the monitor polled, so
            // both the counter and the box list would show it.
            ++checks;
            return 4;
        },
        [](const char*) { return 1; }});
    CMonitoringService monitor;
    QTimer* timer = monitor.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    // Gives a timer that is already due the chance to fire before the counter is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
