// The options page offscreen: the service status as the form shows it, the
// service buttons with the calls they make, the port-conflict marker, the
// settings file as the page reads and writes it, the language chosen in this
// run, the folder choosers and who may move the configuration. The service
// calls are answered by the test; params.ini and the home folder are the
// test's own.
#include <ConfigPageGeneral.h>
#include <YqParamSettingPage.h>

#include <ClientContent.h>
#include <ClientParams.h>
#include <DeviceTestSupport.h>
#include <LanguageMgr.h>
#include <ServiceControl.h>
#include <DialogAnswerer.h>
#include <YqLogic.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using device_test::ModalAnswers;
using Actions = std::vector<std::string>;

namespace {

// What the service calls were asked and answer.
struct ServiceCalls {
    // The form shows 4 as stopped and 3 as running, so a default ServiceCalls is a stopped service
    // whose start and stop both succeed.
    int status = 4;
    int startResult = 1;
    int stopResult = 1;
    // One entry for each call in the order made, status checks included; actions() leaves those
    // out.
    std::vector<std::string> calls;
};

// "title|text" of each box, answered with its first button.
class Boxes {
public:
    // The callback writes to texts, which is declared before m_answers and therefore exists first
    // and is destroyed last.
    Boxes()
        : m_answers([this](const AskedDialog& asked) {
              if (asked.kind != AskedDialog::Message) {
                  // A chooser is written down as well as cancelled, so a test that compares texts
                  // fails on a dialog it did not expect.
                  texts << QStringLiteral("not a box: ") + kindName(asked.kind);
                  return DialogAnswer::cancel();
              }
              texts << asked.title + "|" + asked.text;
              return DialogAnswer::pressIndex(0);
          })
    {
    }
    QStringList texts;

private:
    ModalAnswers m_answers;
};

// The overlay's questions and file choosers answered by the test: every
// question with the button given, every chooser with the file given.
class TransferAnswers {
public:
    // The callbacks hold this object's address, so it has to stay where it was built for as long
    // as dialogs may open.
    TransferAnswers(int button, const QString& file)
    {
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Message), [this, button](const AskedDialog& box) {
            texts << box.text;
            // The given button counts only where there is a choice. With button 1, a two-button
            // question gets its second button, while a report with a single button is still closed
            // by index 0.
            const int answer = box.buttons.size() > 1 ? button : 0;
            return answer >= 0 && answer < box.buttons.size() ? DialogAnswer::pressIndex(answer)
                                                              : DialogAnswer::dismiss();
        });
        m_dialogs.when(
            [](const AskedDialog& asked) {
                return asked.kind == AskedDialog::OpenFile || asked.kind == AskedDialog::SaveFile;
            },
            [this, file](const AskedDialog&) {
                // Counted apart from the texts, so a case can tell a chooser that was opened from
                // one that was never reached.
                ++choosers;
                return DialogAnswer::choose(file);
            });
    }
    QStringList texts;
    int choosers = 0;

private:
    DialogAnswerer m_dialogs;
};

// The code the application's event loop ends with when the button is
// pressed inside it; 1 when the press does not end it.
int exitCodeAfterPressing(QPushButton* button)
{
    // The fallback ends the loop with 1 when the press did not, so the caller always gets a code
    // back and the test cannot hang on a button that leaves the program running.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // The press is queued and runs only once exec() is going. An exit() called before that would
    // have no loop to end and would be lost.
    QTimer::singleShot(0, button, [&] {
        button->click();
        // Started after click() returns, so time spent in the press's own modal dialogs does not
        // count. The 50 ms leave room for an exit that the press has merely queued.
        fallback.start(50);
    });
    return QCoreApplication::exec();
}

// Each test runs with its own home folder, settings folder and service answers. SetUp() puts them
// in place and build() makes the page afterwards, because the page reads the settings and the
// service status while it is being constructed.
class ParamSettingPageTest : public ::testing::Test {
protected:
    // The program folder: the languages the box offers, English in use.
    static void SetUpTestSuite()
    {
        const QString folder = QCoreApplication::applicationDirPath();
        QDir().mkpath(folder + "/translation/client");
        // The files stay empty: the tests need three languages in the box, not their translations.
        for (const char* code : {"de_DE", "en_US", "fr_FR"}) {
            QFile file(folder + "/translation/client/" + code + ".qm");
            file.open(QIODevice::WriteOnly);
        }
        // Stored before init(), since the tests count on English being the language in use from
        // the start.
        ClientParams(folder).setLanguageCode(QStringLiteral("en_US"));
        yqLanguageMgr()->init(qApp);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid() && m_folder.isValid());
        // Kept so that TearDown() can give the process its own home back.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        ClientParams::setDefaultFolder(m_folder.path());
        // This is static and outlives a page, so a language chosen in one test would otherwise
        // show up in the next.
        ConfigPageGeneral::_newLan.clear();
        // The order is check, start, stop. The callbacks read m_service at the moment of the call,
        // so a test can replace the whole record or change one answer while a page is alive.
        setServiceManager({
            [this](const char*) {
                m_service.calls.push_back("check");
                return m_service.status;
            },
            [this](const char*) {
                m_service.calls.push_back("start");
                return m_service.startResult;
            },
            [this](const char*) {
                m_service.calls.push_back("stop");
                return m_service.stopResult;
            }});
    }

    void TearDown() override
    {
        // The page goes first: its timer polls the service, and must not run once the callbacks
        // and the folder are taken away.
        m_page.reset();
        setServiceManager({});
        ClientParams::setDefaultFolder(QString());
        qputenv("HOME", m_oldHome);
    }

    // Also replaces a page already there. The new one is constructed before the old one is
    // deleted, and whatever the old one had not saved is dropped.
    void build() { m_page = std::make_unique<YqParamSettingPage>(); }

    template <class T>
    T* child(const char* name) const
    {
        T* found = m_page->findChild<T*>(QLatin1String(name));
        // An ASSERT cannot be used in a function that returns a value, so a missing child is
        // reported here by name.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ConfigPageGeneral* form() const { return m_page->findChild<ConfigPageGeneral*>(); }
    QPushButton* save() const { return child<QPushButton>("btnSaveConf"); }
    QPushButton* startStop() const { return child<QPushButton>("startStopBtn"); }
    QPushButton* restart() const { return child<QPushButton>("restartBtn"); }
    QLabel* statusText() const { return child<QLabel>("serviceStatusText"); }
    QComboBox* language() const { return child<QComboBox>("languageCombo"); }
    QLabel* notice() const { return child<QLabel>("languageChangedTipsText"); }
    QLineEdit* capturePath() const { return child<QLineEdit>("capturePathEdit"); }

    // The calls other than the status checks.
    std::vector<std::string> actions() const
    {
        std::vector<std::string> done;
        for (const std::string& call : m_service.calls) {
            if (call != "check")
                done.push_back(call);
        }
        return done;
    }

    // Runs one status check at once with the given answer, where a test would otherwise have to
    // wait for the timer.
    void tick(int status)
    {
        m_service.status = status;
        form()->_checkServiceStatus();
    }

    // QSettings cannot be copied or moved. Returning it works because the unnamed object is built
    // directly in the caller, so it must not become a named local first.
    QSettings file() const { return QSettings(m_folder.path() + "/params.ini", QSettings::IniFormat); }

    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    QByteArray m_oldHome;
    ServiceCalls m_service;
    std::unique_ptr<YqParamSettingPage> m_page;
};

// Goes through the status values one by one, then tries one the form does not know, and last lets
// the timer do the reading.
TEST_F(ParamSettingPageTest, EachServiceStatusShowsItsTextColourAndButtons)
{
    struct Case {
        int status;
        const char* text;
        const char* colour;
        bool startStopEnabled;
        const char* startStopText;
        bool restartEnabled;
    };
    // From a running service, so that every change shows.
    const Case cases[] = {
        {0, "Service Error!", "QLabel{color:red;}", false, "Stop", false},
        {1, "No Service!", "QLabel{color:red;}", false, "Stop", false},
        {4, "Is Stoped.", "QLabel{color:yellow;}", true, "Start", false},
        {3, "Is Running.", "QLabel{color:green;}", true, "Stop", true},
    };
    m_service.status = 3;
    build();
    EXPECT_EQ(m_service.calls, Actions{"check"}) << "read once when built";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Each row starts from running. For status 0 the button therefore goes from an enabled
        // "Stop" to a disabled one, and the word is expected to stay.
        tick(3);
        tick(c.status);
        EXPECT_EQ(statusText()->text(), c.text);
        EXPECT_EQ(statusText()->styleSheet(), c.colour);
        EXPECT_EQ(startStop()->isEnabled(), c.startStopEnabled);
        EXPECT_EQ(startStop()->text(), c.startStopText);
        EXPECT_EQ(restart()->isEnabled(), c.restartEnabled);
    }
    // A value outside the table changes nothing shown.
    tick(4);
    // After 4 the form says stopped; 2 has no row in the table, so text and button must remain
    // those of 4.
    tick(2);
    EXPECT_EQ(statusText()->text(), "Is Stoped.");
    EXPECT_TRUE(startStop()->isEnabled());
    EXPECT_TRUE(actions().empty());

    // The timer keeps reading it.
    m_service.calls.clear();
    // The form still shows the stopped text here, so seeing the running text after the wait proves
    // that the timer's own check reached the label.
    m_service.status = 3;
    QTest::qWait(1300);
    EXPECT_GE(m_service.calls.size(), 1u);
    EXPECT_EQ(statusText()->text(), "Is Running.");
}

TEST_F(ParamSettingPageTest, StartAndStopDisableBothButtonsUntilTheNextTickAndReportAFailure)
{
    struct Case {
        const char* name;
        int status;
        int result;
        Actions expected;
        const char* box;
    };
    // The result is given to both start and stop; the status decides which of them is called. A
    // null box means that no message may appear.
    const Case cases[] = {
        {"start", 4, 1, {"start"}, nullptr},
        {"failed start", 4, 0, {"start"}, "Start Service Failed"},
        {"stop", 3, 1, {"stop"}, nullptr},
        {"failed stop", 3, 0, {"stop"}, "Stop Service Failed"},
        {"no service", 1, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, filled before build(), because building already makes the
        // first status check.
        m_service = ServiceCalls();
        m_service.status = c.status;
        m_service.startResult = c.result;
        m_service.stopResult = c.result;
        build();
        // The box's own event loop runs no tick here: the timer is held.
        form()->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)->stop();
        Boxes boxes;
        // With no service the button is disabled, and click() does nothing on a disabled button.
        // Enabling it by force lets the press reach the slot, which must still make no call.
        startStop()->setEnabled(true);
        startStop()->click();
        EXPECT_EQ(actions(), c.expected);
        EXPECT_FALSE(startStop()->isEnabled());
        EXPECT_FALSE(restart()->isEnabled());
        EXPECT_EQ(boxes.texts, c.box == nullptr ? QStringList()
                                                : QStringList{QStringLiteral("Ruruv Avarodi Rorure|") + c.box});
        // The next check reports the other state: 4 becomes 3 and the button reads "Stop", while 3
        // and 1 become 4 and it reads "Start". Both buttons were disabled by the press, so this
        // also shows the check enabling the button again.
        tick(c.status == 4 ? 3 : 4);
        EXPECT_TRUE(startStop()->isEnabled());
        EXPECT_EQ(startStop()->text(), c.status == 4 ? "Stop" : "Start");
    }
}

TEST_F(ParamSettingPageTest, RestartStartsOnlyAfterASuccessfulStopAndSaysNothing)
{
    struct Case {
        int stopResult;
        Actions expected;
    };
    // With a stop result of 1 both calls follow in this order; with 0 the start must be left out,
    // since the old service may still be running.
    const Case cases[] = {{1, {"stop", "start"}}, {0, {"stop"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopResult);
        m_service = ServiceCalls();
        m_service.status = 3;
        m_service.stopResult = c.stopResult;
        build();
        Boxes boxes;
        restart()->click();
        EXPECT_EQ(actions(), c.expected);
        EXPECT_FALSE(startStop()->isEnabled());
        EXPECT_FALSE(restart()->isEnabled());
        // Gives a box that opens late the time to appear, so that an empty list really means
        // silence.
        QTest::qWait(50);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TEST_F(ParamSettingPageTest, APortConflictMarkerStopsTheServiceAndGivesOneBox)
{
    const QString marker = m_home.path() + "/ServerPortExists.txt";
    // Fatal on purpose, and ahead of any writing: past this point the marker is known to lie in
    // the test's own home.
    ASSERT_EQ(ConfigPageGeneral::portConflictMarkerPath(), marker);
    const QString text = "Ruruv Avarodi Rorure|Service failed to start, modify the service port";
    {
        // The inner scope closes the file, so the marker is complete on disk before the page looks
        // for it.
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1:6858\n");
    }
    {
        // The answerer has to exist before the page, because the box already opens while the page
        // is being built; the checks below follow with no event loop run in between.
        Boxes boxes;
        build();
        EXPECT_EQ(actions(), Actions{"stop"});
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(boxes.texts, QStringList{text});
        // Long enough for the timer to check again. With the marker gone, neither a second box nor
        // a second stop may follow.
        QTest::qWait(1200);
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(actions(), Actions{"stop"});
    }

    // One that cannot be removed (a folder with a file in it) is reported
    // once, and the service is not stopped again on every tick.
    m_page.reset();
    // The first page is gone by now, so its timer can neither find the new marker nor add calls to
    // the fresh record.
    m_service = ServiceCalls();
    ASSERT_TRUE(QDir().mkpath(marker + "/held"));
    Boxes boxes;
    build();
    // The marker is still there at each later check, so one box and one stop show that the page
    // remembers having reported it.
    QTest::qWait(2200);
    EXPECT_EQ(boxes.texts, QStringList{text});
    EXPECT_EQ(actions(), Actions{"stop"});
}

TEST_F(ParamSettingPageTest, AFreshInstallationShowsDefaultsAndTheFirstSaveWritesThePagesKeys)
{
    build();
    EXPECT_TRUE(save()->isHidden()) << "loading changes nothing";
    EXPECT_FALSE(child<QCheckBox>("rememberPswBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoLoginBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoSwitchBitStreamBox")->isChecked());
    EXPECT_EQ(capturePath()->text(), m_home.path() + "/Picture");
    EXPECT_EQ(child<QLineEdit>("exportedPathEdit")->text(), m_home.path() + "/Export");
    EXPECT_EQ(child<QLineEdit>("recordingPathEdit")->text(), m_home.path() + "/Record");
    EXPECT_EQ(language()->currentText(), "English");
    EXPECT_EQ(language()->count(), 3);
    EXPECT_TRUE(notice()->isHidden());
    // Loading shows defaults without storing them; the file first comes into being with a save.
    EXPECT_FALSE(QFile::exists(m_folder.path() + "/params.ini"));

    child<QCheckBox>("autoLoginBox")->setChecked(true);
    EXPECT_FALSE(save()->isHidden());
    save()->click();
    EXPECT_TRUE(save()->isHidden());
    QSettings written = file();
    // The whole list is compared, so a key too many fails as well as one too few. There is no
    // language key here because the language was not touched.
    EXPECT_EQ(written.allKeys(), (QStringList{"normal/autoLogin", "normal/autoSwitchBitStream", "normal/exportVideoPath",
                                              "normal/localRecordPath", "normal/rememberPsw", "normal/snapshotPicPath"}));
    EXPECT_EQ(written.value("normal/autoLogin").toString(), "true");
    EXPECT_EQ(written.value("normal/rememberPsw").toString(), "false");
    EXPECT_EQ(written.value("normal/snapshotPicPath").toString(), m_home.path() + "/Picture");

    // What was saved is what the next page shows; the file's other keys
    // stay.
    ClientParams(m_folder.path()).setLastViewNodeGuid(QStringLiteral("v-1"));
    // Written from outside after the first save, so the box can only be checked below if the new
    // page reads the file again.
    ClientParams(m_folder.path()).setRememberPassword(true);
    build();
    EXPECT_TRUE(child<QCheckBox>("autoLoginBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("rememberPswBox")->isChecked());
    capturePath()->setText(QStringLiteral("/srv/snapshots"));
    save()->click();
    EXPECT_EQ(file().value("normal/snapshotPicPath").toString(), "/srv/snapshots");
    // This key is none of the page's own, and must come through a save of the form unchanged.
    EXPECT_EQ(file().value("userData/lastViewNodeGUID").toString(), "v-1");
}

TEST_F(ParamSettingPageTest, ALanguageIsWrittenOnlyAfterTheNoticeAndShownByARebuiltPage)
{
    build();
    capturePath()->setText(QStringLiteral("/srv/pictures"));
    save()->click();
    // The path edit alone made this save, so a language key here would mean that the page writes
    // the language it merely shows.
    EXPECT_FALSE(file().contains("language/currentLanCode")) << "the language was not changed";
    EXPECT_TRUE(ConfigPageGeneral::_newLan.isEmpty());

    language()->setCurrentText(QStringLiteral("French"));
    EXPECT_FALSE(notice()->isHidden());
    EXPECT_FALSE(save()->isHidden());
    // Going back to the language in use keeps the notice.
    language()->setCurrentText(QStringLiteral("English"));
    language()->setCurrentText(QStringLiteral("French"));
    save()->click();
    // The box works with names and the file with codes: choosing "French" must store fr_FR.
    EXPECT_EQ(file().value("language/currentLanCode").toString(), "fr_FR");
    EXPECT_EQ(file().value("normal/snapshotPicPath").toString(), "/srv/pictures");
    EXPECT_EQ(ConfigPageGeneral::_newLan, "French");
    EXPECT_EQ(yqLanguageMgr()->curLanguage(), "English") << "in effect at the next start only";

    // A page built again in this run shows the chosen language, quietly,
    // and writes no language of its own.
    ClientParams(m_folder.path()).setLanguageCode(QStringLiteral("de_DE"));
    build();
    // The file now says German and the choice kept in this run says French; the choice wins for
    // what is shown.
    EXPECT_EQ(language()->currentText(), "French");
    EXPECT_TRUE(notice()->isHidden());
    EXPECT_TRUE(save()->isHidden());
    child<QCheckBox>("rememberPswBox")->setChecked(true);
    save()->click();
    // The German code acts as a tracer. Had the save written the language on display, fr_FR would
    // stand here.
    EXPECT_EQ(file().value("language/currentLanCode").toString(), "de_DE");
}

TEST_F(ParamSettingPageTest, ACancelledFolderChooserChangesNothingAndAChosenFolderMarksTheFormChanged)
{
    build();
    const QString before = capturePath()->text();
    const QString chosen = m_home.path() + "/shots";
    ASSERT_TRUE(QDir().mkpath(chosen));
    QStringList titles;
    {
        // Each answerer lives in its own block, so the cancelling one is gone before the choosing
        // one is set up.
        ModalAnswers answers([&](const AskedDialog& chooser) {
            EXPECT_EQ(chooser.kind, AskedDialog::Folder);
            titles << chooser.title;
            return DialogAnswer::cancel();
        });
        child<QPushButton>("capturePathBtn")->click();
    }
    // The list holds one title, so exactly one chooser opened, and it was the one for images.
    EXPECT_EQ(titles, QStringList{"Select a Path to Save Image"});
    EXPECT_EQ(capturePath()->text(), before);
    EXPECT_TRUE(save()->isHidden());
    {
        ModalAnswers answers([&](const AskedDialog& chooser) {
            EXPECT_EQ(chooser.kind, AskedDialog::Folder);
            return DialogAnswer::choose(chosen);
        });
        child<QPushButton>("capturePathBtn")->click();
    }
    EXPECT_EQ(capturePath()->text(), chosen);
    EXPECT_FALSE(save()->isHidden());
}

TEST_F(ParamSettingPageTest, OnlyACommittedImportEndsTheClientAndOnlyASuperUserMovesTheConfiguration)
{
    const QString question = "This action will overwrite the current data and restart program,are you sure?";
    const QString refusal = "Only a Super User may export or import the configuration.";
    struct Case {
        const char* name;
        int userType; // 0: nobody logged in
        const char* button;
        // Index of the button pressed on the question: 0 agrees and 1 declines, as the first two
        // rows show.
        int answer;
        const char* file;
        QStringList texts;
        int choosers;
    };
    // None of these rows completes an import, so none may end the program. The refused rows name a
    // file as well, yet expect no chooser: the user's type must be checked before anything is
    // asked.
    const Case cases[] = {
        {"declined import", QD_USER_SUPER, "importDataBtn", 1, "", {question}, 0},
        {"cancelled import chooser", QD_USER_SUPER, "importDataBtn", 0, "", {question}, 1},
        {"failed import", QD_USER_SUPER, "importDataBtn", 0, "/nonexistent/BackupData.sql", {question}, 1},
        {"cancelled export chooser", QD_USER_SUPER, "exportDataBtn", 0, "", {}, 1},
        {"export to the root folder", QD_USER_SUPER, "exportDataBtn", 0, "/BackupData.sql",
         {"No write permission to this path!"}, 1},
        {"administrator import", QD_USER_ADMINISTRATOR, "importDataBtn", 0, "/tmp/x.sql", {refusal}, 0},
        {"administrator export", QD_USER_ADMINISTRATOR, "exportDataBtn", 0, "/tmp/x.sql", {refusal}, 0},
        {"operator import", QD_USER_OPERATOR, "importDataBtn", 0, "/tmp/x.sql", {refusal}, 0},
        {"operator export", QD_USER_OPERATOR, "exportDataBtn", 0, "/tmp/x.sql", {refusal}, 0},
        {"nobody logged in", 0, "importDataBtn", 0, "/tmp/x.sql", {refusal}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<yqtest::TestClient> client;
        // With type 0 no client object is made at all, which is the state before a login.
        if (c.userType != 0) {
            CClientContent content = yqtest::deviceContent(0, 0);
            qd::writeText(content.user.guid, "user-1");
            qd::writeText(content.user.userName, "someone");
            content.user.userType = c.userType;
            client = std::make_unique<yqtest::TestClient>(content);
        }
        m_service = ServiceCalls();
        build();
        // On screen, as in the program: closing the overlay of a hidden
        // page would end the application as its last window.
        m_page->show();
        TransferAnswers answers(c.answer, QString::fromLatin1(c.file));
        // 1 is the fallback's code: the press has returned and the program was not ended by it.
        EXPECT_EQ(exitCodeAfterPressing(child<QPushButton>(c.button)), 1);
        // The failed import's report follows its question.
        if (std::string(c.name) == "failed import") {
            // Fatal, because the next lines read and remove the second text.
            ASSERT_EQ(answers.texts.size(), 2);
            EXPECT_TRUE(answers.texts.at(1).startsWith("Import Configuration Failed!")) << answers.texts.at(1).toStdString();
            // Taken off once checked, so that the row needs to list only the question and the
            // common comparison below still fits.
            answers.texts.removeLast();
        }
        EXPECT_EQ(answers.texts, c.texts);
        EXPECT_EQ(answers.choosers, c.choosers);
        EXPECT_TRUE(actions().empty()) << "the service is not restarted";
        // The page is deleted while the client and the answerer of this round still exist; both go
        // at the end of the loop body.
        m_page.reset();
    }
}

} // namespace
