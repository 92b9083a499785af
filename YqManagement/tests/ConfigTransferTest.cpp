// The configuration export and import with the server host and a scratch
// database, run as the logged-in Super User's own database account: a round
// trip restores every table and the service comes back under a new pid; a
// bad file, a declined question or a user without the right changes
// nothing and restarts nothing; an Administrator's account reads no dump; a
// dump tool that is missing, fails or is slow leaves the earlier backup as
// it was; the login reaches the tool only in an option file its owner alone
// reads.
#include "ServiceWorld.h"

#include <CSQLOperating.h>
#include <CWait.h>
#include <ConfigDump.h>
#include <ConfigFileReader.h>
#include <DialogAnswerer.h>

#include <Artefacts.h>
#include <LogSecrets.h>
#include <OwnAccount.h>

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CSystemInfo.h>

#include <QPixmap>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <map>

namespace {

using namespace service_test;

// Only the two entries for the folder itself and its parent are left out, so hidden files and
// subfolders count as well, and a leftover temporary file shows up even if its name begins with a
// dot. A folder that cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (dir != nullptr)
        closedir(dir);
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the permission bits with setuid, setgid and sticky and drops the file type: a regular
// file's 0100600 becomes 0600. A path that cannot be read gives -1, which equals no real mode, so
// a missing file fails the comparison.
int modeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Stands in for everything around the overlay: a server host started and stopped without the
// system's service manager, and a dialog answerer in place of the user. A test sets the answers in
// m_boxAnswer, m_exportTo and m_importFrom, runs transfer(), and then reads the texts in m_boxes
// and the counters.
class ConfigTransferTest : public ServiceWorld {
protected:
    void SetUp() override
    {
        ServiceWorld::SetUp();
        m_folder = install();
        ASSERT_FALSE(m_folder.empty());
        ASSERT_TRUE(testing_support::connectAsClient(m_database));
        logInAs(QD_USER_ADMINISTRATOR);
        // Captured by copy in the three calls below, because this local ends with SetUp while the
        // calls are used throughout the test.
        ServerService service(m_folder);
        // The calls are given in the order status, start, stop; start and stop answer 1 for
        // success and 0 for failure. The counters rise before the attempt, so a failed start or
        // stop is counted too.
        setServiceManager({[service](const char*) { return static_cast<int>(service.status()); },
                           [this, service](const char*) {
                               ++m_starts;
                               return service.start() ? 1 : 0;
                           },
                           [this, service](const char*) {
                               ++m_stops;
                               return service.stop() ? 1 : 0;
                           }});
        m_dialogs = std::make_unique<DialogAnswerer>();
        // Each box is noted before it is answered, so m_boxes holds the texts in the order they
        // appeared. The answer is the button at index m_boxAnswer: 0 agrees to the import's
        // question and 1 declines it, while -1 or an index past the last button closes the box
        // without pressing one.
        m_dialogs->when(DialogAnswerer::ofKind(AskedDialog::Message), [this](const AskedDialog& box) {
            m_boxes.push_back(box.text.toStdString());
            // The overlay as it stands behind the box, for a person to look at.
            QWidget* parent = box.parent;
            if (parent != nullptr && parent->isVisible())
                parent->grab().save(QString::fromStdString(
                    wardex_testing::Artefacts::path("overlay-" + std::to_string(m_boxes.size()) + ".png")));
            return m_boxAnswer >= 0 && m_boxAnswer < box.buttons.size() ? DialogAnswer::pressIndex(m_boxAnswer)
                                                                        : DialogAnswer::dismiss();
        });
        // One rule serves both choosers: a save dialog gets m_exportTo and an open dialog
        // m_importFrom. The count shows whether a run came as far as asking for a file.
        m_dialogs->when(
            [](const AskedDialog& asked) {
                return asked.kind == AskedDialog::SaveFile || asked.kind == AskedDialog::OpenFile;
            },
            [this](const AskedDialog& chooser) {
                ++m_fileQuestions;
                EXPECT_EQ(chooser.filter, "SQL(*.sql)");
                return DialogAnswer::choose(
                    QString::fromStdString(chooser.kind == AskedDialog::SaveFile ? m_exportTo : m_importFrom));
            });
    }

    void TearDown() override
    {
        // The dialog rules and the service calls hold a pointer to this fixture, so both go before
        // the rest is taken down. The two shared instances are released as well, or the next test
        // would start with this one's user logged in.
        m_dialogs.reset();
        setServiceManager({});
        CSystemInfo::ReleaseInstence();
        CClient::ReleaseInstence();
        ServiceWorld::TearDown();
    }

    // Changes only what the client believes about its user; the database connection keeps the
    // account it had. That is enough for the checks made before a transfer begins, while a dump
    // that has to log in needs the overload below.
    static void logInAs(int type)
    {
        CClientContent content;
        qd::writeText(content.user.guid, "user-1");
        qd::writeText(content.user.userName, "admin");
        content.user.userType = type;
        CClient::CreateInstence()->SetContent(content);
    }
    // A stored user logged in, the database used as his own account.
    void logInAs(const std::string& name, const std::string& password)
    {
        // A failure here leaves only this helper and not the test that called it, so the client
        // then still has its earlier user.
        ASSERT_TRUE(testing_support::useOwnAccount(m_database, name, password));
        CClientContent content;
        qd::writeText(content.user.guid, m_database.scalar("SELECT Guid AS v FROM userinfo WHERE UserName = '" + name + "'", "v"));
        qd::writeText(content.user.userName, name);
        // The type comes from the stored row, so the client's rights match the account. std::stoi
        // throws when the text is no number, so a name without a row does not slip through as a
        // type of 0.
        content.user.userType = std::stoi(m_database.scalar("SELECT Type AS v FROM userinfo WHERE UserName = '" + name + "'", "v"));
        CClient::ReleaseInstence();
        CClient::CreateInstence()->SetContent(content);
    }

    // Every table's checksum.
    std::map<std::string, std::string> checksums()
    {
        std::map<std::string, std::string> sums;
        // The names come from the schema itself, so a table added later is compared without a
        // change here. They are collected and the result set is released before the first CHECKSUM
        // runs.
        stowaccess::ResultSet* tables = m_database.admin().Query(
            m_database.name(), "SELECT TABLE_NAME AS name FROM information_schema.TABLES WHERE TABLE_SCHEMA = '"
                                   + m_database.name() + "'");
        std::vector<std::string> names;
        while (tables != nullptr && tables->next()) {
            std::string name;
            tables->getString("name", name);
            names.push_back(name);
        }
        stowaccess::DataAccess::ReleaseResulitSet(tables);
        for (const std::string& name : names)
            sums[name] = m_database.scalar("CHECKSUM TABLE `" + name + "`", "Checksum");
        return sums;
    }

    // Runs the overlay as the page does; false when it did not begin.
    bool transfer(int mode, CWait* wait)
    {
        // Cleared on each run, so m_boxes speaks of the latest transfer alone; the counters are
        // not cleared and add up over a test.
        m_boxes.clear();
        wait->setShowText(mode == CWait::Export ? "Export Configuration..." : "Import Configuration...");
        // The rights check, the question and the file chooser all take place in toBegin, and a
        // false from it means that no work was started. Only after a true does exec show the
        // overlay, returning when the transfer is over.
        if (!wait->toBegin(mode))
            return false;
        wait->exec();
        return true;
    }

    // Checks with EXPECT only, since the ASSERT macros need a function that returns nothing. After
    // a failed export the text returned may therefore be empty, and callers should look for what
    // they need in it.
    std::string exportFile()
    {
        m_exportTo = m_home + "/BackupData.sql";
        CWait wait;
        EXPECT_TRUE(transfer(CWait::Export, &wait));
        EXPECT_EQ(m_boxes, std::vector<std::string>{"Export Configuration Success!"});
        return readFile(m_exportTo);
    }

    std::string m_folder;
    std::string m_exportTo;
    std::string m_importFrom;
    int m_boxAnswer = 0;
    // Held by pointer so that TearDown can end the answering before the base class takes its own
    // world down.
    std::unique_ptr<DialogAnswerer> m_dialogs;
    int m_fileQuestions = 0;
    int m_starts = 0;
    int m_stops = 0;
    std::vector<std::string> m_boxes;
};

TEST_F(ConfigTransferTest, ARoundTripRestoresEveryTableAndTheServiceServesOldPasswordsUnderANewPid)
{
    ServerService service(m_folder);
    const std::string password = seed(service.pidFilePath());
    ASSERT_FALSE(password.empty());
    logInAs("admin", password);
    // Capturing starts before the export and ends after the import, so the search for secrets
    // below covers the client's log of both.
    testing::internal::CaptureStderr();
    const auto before = checksums();
    const std::string dump = exportFile();
    EXPECT_EQ(modeOf(m_exportTo), 0600);
    EXPECT_NE(dump.find("INSERT INTO `userinfo`"), std::string::npos);
    EXPECT_EQ(filesIn(m_home).size(), 1u) << "no temporary file stays beside the backup";

    auto& db = m_database.admin();
    // Three kinds of damage: altered rows, deleted rows, and a row in a table that had none at the
    // export. The last one can only be undone if the import also clears tables for which the dump
    // has no INSERT. Each must touch at least one row, or the comparison at the end would prove
    // nothing.
    ASSERT_GT(db.Execute(m_database.name(), "UPDATE userinfo SET Password = 'changed'"), 0);
    ASSERT_GT(db.Execute(m_database.name(), "DELETE FROM channel"), 0);
    ASSERT_GT(db.Execute(m_database.name(),
                         "INSERT INTO alarminfo (Guid, AlarmContent) VALUES ('later', 'a table empty at the export')"),
              0);
    // Shows that the damage reached the login, so the successful login after the import is owed to
    // the restored rows.
    EXPECT_FALSE(logsIn(password));
    const pid_t oldHost = pidIn(service.pidFilePath());

    m_importFrom = m_exportTo;
    CWait wait;
    ASSERT_TRUE(transfer(CWait::Import, &wait));
    // The same button index answers both boxes: the first button agrees to the question and then
    // closes the result.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{
                           "This action will overwrite the current data and restart program,are you sure?",
                           "Import Configuration Success!"}));
    EXPECT_TRUE(wait.importCommitted());
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(m_stops, 1);
    EXPECT_EQ(m_starts, 1);
    EXPECT_EQ(service.status(), ServerService::Running);
    EXPECT_NE(pidIn(service.pidFilePath()), oldHost);
    EXPECT_TRUE(processGone(oldHost));
    EXPECT_TRUE(logsIn(password)) << readFile(service.logPath());

    wardex_testing::LogSecrets secrets;
    secrets.addSecret("the database password", m_database.settings().password);
    secrets.addSecret("the administrator's password", password);
    const std::string clientLog = testing::internal::GetCapturedStderr();
    // Guards the search itself: in a log that was never captured no secret would be found either,
    // and the test would pass for the wrong reason.
    EXPECT_NE(clientLog.find("configuration export into"), std::string::npos) << "the client's log was read";
    secrets.addLog("the client's log", clientLog);
    secrets.addLog("the server host's log", readFile(service.logPath()));
    EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
}

TEST_F(ConfigTransferTest, ABadFileSaysWhatIsWrongAndChangesAndRestartsNothing)
{
    ServerService service(m_folder);
    const std::string password = seed(service.pidFilePath());
    ASSERT_FALSE(password.empty());
    logInAs("admin", password);
    const std::string good = exportFile();
    const size_t end = good.find("-- Dump completed");
    ASSERT_NE(end, std::string::npos);
    const int endLine = static_cast<int>(std::count(good.begin(), good.begin() + static_cast<long>(end), '\n')) + 1;
    const std::string head = good.substr(0, end);
    const std::string tail = good.substr(end);
    auto beforeEnd = [&](const std::string& lines) { return head + lines + tail; };
    // Placed in the refused rows, where real values would stand, so that a message quoting any
    // part of the statement's data is caught.
    const std::string marker = "d0e5-marker-of-a-refused-value";
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    // Two parties refuse here. "Line N" comes from reading the file, before a statement has run;
    // "refused line N" comes from running the statements. In the case of the row sent twice the
    // first insert is accepted and the second, one line further down, fails, so unchanged
    // checksums there mean that work already done was taken back.
    const std::vector<Case> cases = {
        {"no completion line", head, "\"-- Dump completed\" is missing"},
        {"an unknown table", beforeEnd("INSERT INTO `mysql_user` VALUES ('" + marker + "');\n"),
         "Line " + std::to_string(endLine) + " names the table mysql_user"},
        {"DROP DATABASE", "DROP DATABASE `" + m_database.name() + "`;\n" + good,
         "Line 1 is not a line of a configuration export."},
        {"INSERT in a comment", beforeEnd("/* INSERT INTO `userinfo` VALUES ('" + marker + "'); */\n"),
         "Line " + std::to_string(endLine) + " is not a line"},
        {"a comment inside the rows",
         beforeEnd("INSERT INTO `serverinfo` VALUES (90,'" + marker + "','','',1,0,'',0,64) /* x */;\n"),
         "refused line " + std::to_string(endLine) + " (not a delete or an insert"},
        {"a row of the wrong shape", beforeEnd("INSERT INTO `device` VALUES ('" + marker + "');\n"),
         "refused line " + std::to_string(endLine) + " (error 1136"},
        {"a row twice", beforeEnd("INSERT INTO `serverinfo` VALUES (77,'" + marker + "','','',1,0,'',0,64);\n"
                                  "INSERT INTO `serverinfo` VALUES (77,'" + marker + "','','',1,0,'',0,64);\n"),
         "refused line " + std::to_string(endLine + 1) + " (error 1062: Duplicate entry '...' for key 'PRIMARY')"},
        {"not UTF-8", beforeEnd("-- caf\xe9\n"), "Line " + std::to_string(endLine) + " is not UTF-8 text."},
        {"empty", "", "The file is empty."},
        {"an over-long line", beforeEnd("-- " + std::string(ConfigFileReader::kMaxLine, 'x') + "\n"),
         "Line " + std::to_string(endLine) + " is longer than 1048576 bytes."},
    };
    const auto before = checksums();
    const pid_t host = pidIn(service.pidFilePath());
    m_importFrom = m_home + "/bad.sql";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(m_importFrom, c.text);
        CWait wait;
        ASSERT_TRUE(transfer(CWait::Import, &wait));
        // Must stop the test when it fails, as the lines below index the second box. The first is
        // the question, which comes before the file is read.
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].rfind("Import Configuration Failed!\n", 0), 0u) << m_boxes[1];
        EXPECT_NE(m_boxes[1].find(c.says), std::string::npos) << m_boxes[1];
        EXPECT_EQ(m_boxes[1].find(marker), std::string::npos) << "never the statement: " << m_boxes[1];
        EXPECT_FALSE(wait.importCommitted());
        EXPECT_EQ(checksums(), before);
    }
    // A path that leads nowhere is not noticed when the import begins: the overlay still runs, and
    // the reason comes in its last box.
    m_importFrom = m_home + "/no-such.sql";
    CWait wait;
    ASSERT_TRUE(transfer(CWait::Import, &wait));
    EXPECT_EQ(m_boxes.back(), "Import Configuration Failed!\nThe file cannot be opened.");
    EXPECT_FALSE(wait.importCommitted());

    // Neither counter can go below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ(m_stops + m_starts, 0) << "nothing restarted";
    EXPECT_EQ(pidIn(service.pidFilePath()), host);
    EXPECT_EQ(service.status(), ServerService::Running);
}

// A row longer than the file form's usual line limit is the server's own:
// the export takes it. A dump line over the server's own limit is refused
// with that reason.
TEST_F(ConfigTransferTest, RowsUpToTheServersLargestStatementAreExported)
{
    ServerService service(m_folder);
    const std::string password = seed(service.pidFilePath());
    ASSERT_FALSE(password.empty());
    logInAs("admin", password);
    // Twice the 1048576 bytes which the reader takes as its usual limit for a line, so the export
    // passes only if it reads with the server's limit.
    const std::string schedule(2 * 1048576, 's');
    ASSERT_GT(m_database.admin().Execute(m_database.name(), "INSERT INTO recordschedules (Guid, Name, Schedules) "
                                                            "VALUES ('long', 'long', '" + schedule + "')"),
              0);
    const std::string dump = exportFile();
    EXPECT_NE(dump.find(schedule), std::string::npos);

    const std::string tools = newFolder("long_line_tools");
    const std::string program = tools + "/mariadb-dump-long-line";
    // The script finds the limit among its own arguments and leaves with code 3 if none was
    // passed, which would give another message than the one expected. It then writes "-- " and as
    // many bytes as the limit, three too many, and a proper completion line, so that the length is
    // the only thing wrong with the dump.
    writeFile(program, "#!/bin/sh\nlimit=$(printf '%s\\n' \"$@\" | sed -n 's/^--max-allowed-packet=//p')\n"
                       "[ -n \"$limit\" ] || exit 3\nprintf -- '-- '\nhead -c \"$limit\" /dev/zero | tr '\\0' x\n"
                       "echo\necho '-- Dump completed'\n");
    chmod(program.c_str(), 0755);
    CSQLOperating worker(QString::fromStdString(program), QString::fromStdString(m_home + "/Long.sql"));
    // Called directly, so the work is done on this thread and the result can be read as soon as
    // the call returns.
    worker.run();
    EXPECT_FALSE(worker.succeeded());
    const std::string says = worker.failure().toStdString();
    EXPECT_EQ(says.rfind("Line 1 of the dump is longer than ", 0), 0u) << says;
    EXPECT_NE(says.find("the longest statement the database server takes"), std::string::npos) << says;
}

// Who may begin and what an answer stops: nothing begins without a
// logged-in Super User, a "No" or a cancelled dialog.
TEST_F(ConfigTransferTest, OnlyASuperUserBeginsAndEveryNoEndsIt)
{
    struct Case {
        const char* what;
        int userType;
        int mode;
        int boxAnswer;
        std::string file;
        bool begins;
        int fileQuestions;
    };
    const std::string file = m_home + "/BackupData.sql";
    // The last column tells where a run ended: 0 means it stopped at the rights check or at the
    // question, 1 that it came as far as the file chooser. The export into the root folder is
    // turned down only after its path was chosen, and the last case shows that the same setup does
    // begin when nothing stands in its way.
    const Case cases[] = {
        {"an operator's export", QD_USER_OPERATOR, CWait::Export, 0, file, false, 0},
        {"an operator's import", QD_USER_OPERATOR, CWait::Import, 0, file, false, 0},
        {"an administrator's export", QD_USER_ADMINISTRATOR, CWait::Export, 0, file, false, 0},
        {"an administrator's import", QD_USER_ADMINISTRATOR, CWait::Import, 0, file, false, 0},
        {"nobody logged in", 0, CWait::Export, 0, file, false, 0},
        {"a declined import", QD_USER_SUPER, CWait::Import, 1, file, false, 0},
        {"a closed question", QD_USER_SUPER, CWait::Import, -1, file, false, 0},
        {"a cancelled import file", QD_USER_SUPER, CWait::Import, 0, "", false, 1},
        {"a cancelled export file", QD_USER_SUPER, CWait::Export, 0, "", false, 1},
        {"an export into the root folder", QD_USER_SUPER, CWait::Export, 0, "/BackupData.sql", false, 1},
        {"a super user's export", QD_USER_SUPER, CWait::Export, 0, file, true, 1},
    };
    const auto before = checksums();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no user at all, and a type of 0 leaves it that way; without the
        // release, "nobody logged in" would run with the user of the case before.
        CClient::ReleaseInstence();
        if (c.userType != 0)
            logInAs(c.userType);
        m_boxAnswer = c.boxAnswer;
        m_exportTo = c.file;
        m_importFrom = c.file;
        m_fileQuestions = 0;
        CWait wait;
        EXPECT_EQ(transfer(c.mode, &wait), c.begins);
        EXPECT_EQ(m_fileQuestions, c.fileQuestions);
        // These users are turned away by this box alone: an import does not even get to its
        // question about overwriting.
        if (c.userType != QD_USER_SUPER)
            EXPECT_EQ(m_boxes, std::vector<std::string>{"Only a Super User may export or import the configuration."});
        EXPECT_FALSE(wait.importCommitted());
    }
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(m_stops + m_starts, 0);
    EXPECT_FALSE(canExportToThisPath(""));
    EXPECT_TRUE(canExportToThisPath("/tmp/BackupData.sql"));
}

// An Administrator's own account cannot read what the file holds (the
// users' password hashes): a dump with it fails, whatever the page offers.
TEST_F(ConfigTransferTest, AnAdministratorsAccountReadsNoDump)
{
    ServerService service(m_folder);
    ASSERT_FALSE(seed(service.pidFilePath()).empty());
    ASSERT_GE(m_database.admin().Execute(m_database.name(),
                                         "CALL user_add('u-ad', 'ad', '$argon2id$v=19$m=1,t=1,p=1$x$y', 2, '', '', '', "
                                         "'', 63)"),
              0);
    // Has to follow user_add, as the login reads the guid and the type from the stored row.
    logInAs("ad", "ad-pass");
    const std::string backup = m_home + "/BackupData.sql";
    writeFile(backup, "the earlier backup\n");
    CSQLOperating worker(QStringLiteral("mariadb-dump"), QString::fromStdString(backup));
    // Runs the worker without the overlay and so without its rights check, which leaves the
    // database account as the only thing that can stop the dump.
    worker.run();
    EXPECT_FALSE(worker.succeeded());
    EXPECT_NE(worker.failure().toStdString().find("The dump tool ended with code"), std::string::npos)
        << worker.failure().toStdString();
    EXPECT_EQ(readFile(backup), "the earlier backup\n");
}

// Dump tools of the test's own in a folder of their own on PATH: each
// records its arguments and the option file's mode and text, then does what
// the case asks.
TEST_F(ConfigTransferTest, AMissingFailingOrSlowDumpToolKeepsTheEarlierBackup)
{
    const std::string tools = newFolder("dump_tools");
    const std::string record = m_home + "/record";
    // Each script takes its first argument, cuts off the option's name and has the path of the
    // option file. It records that path, the file's mode, the number of password lines and then
    // its arguments one to a line, all before the case's own commands, so that even a tool that is
    // killed or runs out of time has left its record.
    auto tool = [&](const std::string& name, const std::string& then) {
        const std::string path = tools + "/" + name;
        writeFile(path, "#!/bin/sh\noptions=\"${1#--defaults-extra-file=}\"\n"
                        "{ echo \"$options\"; stat -c %a \"$options\"; grep -c '^password=' \"$options\"; "
                        "printf '%s\\n' \"$@\"; } > " + record + "\n" + then + "\n");
        chmod(path.c_str(), 0755);
        return path;
    };
    // The start of an INSERT, so that a failing tool has already put out something that must
    // neither replace the earlier backup nor stay behind in a file.
    const std::string partial = "echo 'INSERT INTO `device` VALUES'\necho \"('d-1'),\"\n";
    // Only the slow tool meets its time limit: the others have a minute for
    // a few shell commands on a loaded machine.
    struct Case {
        const char* what;
        std::string program;
        std::string says;
        int limitMs;
    };
    // The killed tool ends by a signal and so has no exit code to report. The slow one uses exec,
    // which makes the sleep itself the process that is stopped at the limit, with no child left
    // running. The incomplete one ends with code 0, so success of the tool is not enough: the
    // completion line must be there too.
    const Case cases[] = {
        {"missing", "wardex-no-such-mariadb-dump", "The dump tool wardex-no-such-mariadb-dump was not found.", 60000},
        {"failing", tool("mariadb-dump-failing", partial + "echo 'Got error: 1045' >&2\nexit 2"),
         "The dump tool ended with code 2. Got error: 1045", 60000},
        {"killed", tool("mariadb-dump-killed", partial + "kill -9 $$"), "The dump tool was stopped.", 60000},
        {"slow", tool("mariadb-dump-slow", partial + "exec sleep 600"), "The dump tool did not finish within 10 s.",
         10000},
        {"incomplete", tool("mariadb-dump-incomplete", partial + "exit 0"), "The dump is incomplete.", 60000},
    };
    const std::string backup = m_home + "/BackupData.sql";
    const std::string password = m_database.prelogin().password;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(backup, "the earlier backup\n");
        // Otherwise a tool that never ran would be judged by the record of the one before it.
        unlink(record.c_str());
        CSQLOperating worker(QString::fromStdString(c.program), QString::fromStdString(backup));
        worker.setDumpTimeout(c.limitMs);
        worker.run();
        EXPECT_FALSE(worker.succeeded());
        EXPECT_EQ(worker.failure().toStdString(), c.says);
        EXPECT_EQ(readFile(backup), "the earlier backup\n");
        std::vector<std::string> names = filesIn(m_home);
        // The record is the test's own file in the same folder and says nothing about what the
        // worker left there.
        names.erase(std::remove(names.begin(), names.end(), "record"), names.end());
        EXPECT_EQ(names, std::vector<std::string>{"BackupData.sql"}) << "no temporary dump stays";
        // Only the missing tool is given as a bare name; it never ran, so there is no record to
        // read.
        if (c.program.find('/') == std::string::npos)
            continue;
        std::istringstream lines(readFile(record));
        std::string optionFile;
        std::string mode;
        std::string passwords;
        std::getline(lines, optionFile);
        std::getline(lines, mode);
        std::getline(lines, passwords);
        EXPECT_EQ(mode, "600");
        EXPECT_EQ(passwords, "1");
        EXPECT_FALSE(exists(optionFile)) << "the option file goes with the tool";
        std::string args((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
        // The MariaDB tools accept this option only as the first argument, and the scripts rely on
        // that place as well.
        EXPECT_EQ(args.rfind("--defaults-extra-file=", 0), 0u) << args;
        EXPECT_EQ(args.find(password), std::string::npos) << "no password among the arguments";
        // The line feeds on both sides make this match a whole argument, so the name inside a
        // longer one would not do.
        EXPECT_NE(args.find("\n" + m_database.name() + "\n"), std::string::npos) << args;
    }
}

// The option file as the tool's own option reader reads it back, for a
// password with every character that file form treats specially.
TEST(ConfigDumpOptions, TheToolReadsBackEveryCharacterOfTheLogin)
{
    const QString password = QString::fromUtf8("a\\b\"c#d e;f'g\th=ü");
    const std::string path = newFolder("dump_options") + "/options.cnf";
    writeFile(path, ConfigDump::optionFileText("127.0.0.1", 3307, "tar vel", password).toStdString());
    QProcess reader;
    // Prints the options of the [client] group as the MariaDB programs would see them, one to a
    // line, with quotes and escapes resolved. The comparison is thus made with the real reader of
    // that file form and not with a second copy of its rules.
    reader.start("my_print_defaults", {QString::fromStdString("--defaults-file=" + path), "client"});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              "--user=tar vel\n--password=" + password + "\n--host=127.0.0.1\n--port=3307\n");
    // An empty text is the refusal: a blank at either end or a line break in the password gives no
    // option file at all, rather than one that might be read back as a different password.
    for (const char* refused : {" leading", "trailing ", "line\nend"})
        EXPECT_TRUE(ConfigDump::optionFileText("127.0.0.1", 3307, "tarvel", refused).isEmpty()) << refused;
}

} // namespace
