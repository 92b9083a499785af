// How an ended export task is told: texts by state and error, the link of a
// finished task's file whatever its name holds, and opening its folder.
#include <DetailInfoDialog.h>
#include <DetailLink.h>
#include <DialogAnswerer.h>
#include <QtDialogService.h>
#include <RecordGaps.h>

#include <Artefacts.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The error is a plain number so that a test can also pass codes the enum does not name, such as 9
// and -1.
YQ::_EXPORT_TASK task(YQ::TaskState state, int error, const QString& file = QString())
{
    YQ::_EXPORT_TASK t;
    t.State = state;
    t.ErrorType = static_cast<YQ::TaskErrorType>(error);
    t.FullFileName = file;
    return t;
}

// The dialog must have a label of that object name, as the found pointer is used at once.
QString labelText(const DetailInfoDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name)->text();
}

// The link's target and its shown text, as rich text reads them.
struct Link {
    QString href;
    QString shown;
};

// Parsing the markup with QTextDocument resolves entities and blanks by Qt's own rich text rules,
// so the result can be compared with the plain file name. Markup without a link gives two empty
// strings.
Link linkOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    Link link;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks are joined with a newline, so a name that holds a line break still compares equal
        // when the parser splits the text there.
        if (block != document.begin())
            link.shown += '\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Text outside the link, such as the note on what was left out, is skipped. A link
            // split into several fragments is put together again piece by piece.
            if (!fragment.charFormat().isAnchor())
                continue;
            link.href = fragment.charFormat().anchorHref();
            link.shown += fragment.text();
        }
    }
    return link;
}

// What the message box shown said; its first button is pressed.
struct BoxSeen {
    QString title;
    QString text;
    QStringList buttons;
    // Counts the boxes, while the other fields hold only what the latest one said.
    int shown = 0;
};

// The program's own folder opening, with every run of the file manager
// recorded and answered with status; the boxes that follow are seen.
class OpenerSpy {
public:
    // Both this function and the handlers below capture this, so the spy has to stay where it was
    // built.
    explicit OpenerSpy(int status)
        : m_opener([this, status](const QString& program, const QStringList& arguments) {
              runs.push_back(QStringList{program} + arguments);
              return status;
          })
    {
        // The request to open a folder goes on to the real openFolder(), which builds the command
        // and judges its status; only the run of the program is replaced.
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::OpenFolder), [this](const AskedDialog& asked) {
            return DialogAnswer::open(m_opener.openFolder(asked.text));
        });
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Message), [this](const AskedDialog& box) {
            ++seen.shown;
            seen.title = box.title;
            seen.text = box.text;
            seen.buttons = box.buttons;
            return DialogAnswer::pressIndex(0);
        });
    }
    std::vector<QStringList> runs;
    BoxSeen seen;

private:
    // Declared before the answerer, whose handlers use it: members are destroyed in reverse order,
    // so the handlers go first.
    QtDialogService m_opener;
    DialogAnswerer m_dialogs;
};

} // namespace

TEST(DetailInfoDialog, TextsByStateAndError)
{
    struct Case {
        YQ::TaskState state;
        int error;
        const char* stateText;
        const char* detail;
    };
    // Errors 1 to 4 have a text of their own; 0 and the unnamed codes 9 and -1 must give an empty
    // detail, not a wrong one.
    const Case table[] = {
        {YQ::CancelState, 0, "Download cancel", "User cancel"},
        {YQ::ErrorState, 0, "Download error", ""},
        {YQ::ErrorState, 1, "Download error", "Create path error"},
        {YQ::ErrorState, 2, "Download error", "Open stream failed"},
        {YQ::ErrorState, 3, "Download error", "Connection close"},
        {YQ::ErrorState, 4, "Download error", "No record"},
        {YQ::ErrorState, 9, "Download error", ""},
        {YQ::ErrorState, -1, "Download error", ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.error);
        // The task has a file name in each case, and the detail must still not show it, since none
        // of these tasks finished.
        YQ::_EXPORT_TASK t = task(c.state, c.error, "/tmp/a.mov");
        DetailInfoDialog dialog(&t);
        EXPECT_EQ(c.stateText, labelText(dialog, "stateLabel"));
        EXPECT_EQ(c.detail, labelText(dialog, "detailLabel"));
        EXPECT_EQ("Detail information", dialog.windowTitle());
    }
    YQ::_EXPORT_TASK finished = task(YQ::FinishedState, 0, "/tmp/exports/a.mov");
    DetailInfoDialog dialog(&finished);
    EXPECT_EQ("Download finished", labelText(dialog, "stateLabel"));
    // The markup is compared letter by letter, with the blanks around the shown path, so a change
    // of style or spacing in the dialog shows up here.
    EXPECT_EQ("<a  style='color: rgb(0,255,0);font-size:15px;white-space:pre-wrap;' href = \"/tmp/exports/a.mov\">"
              " /tmp/exports/a.mov </a>",
              labelText(dialog, "detailLabel"));

    // A range partly recorded: the link, then what was left out.
    finished.LeftOut = {{100, 199}, {500, 560}};
    DetailInfoDialog partly(&finished);
    const QString detail = labelText(partly, "detailLabel");
    // The note that follows the link must not leak into its target.
    EXPECT_EQ("/tmp/exports/a.mov", linkOf(detail).href);
    // The ranges are worded by RecordGaps itself, so this checks that the note is there and not
    // how it writes times.
    QTextDocument shown;
    shown.setHtml(detail);
    EXPECT_TRUE(shown.toPlainText().contains("No record, left out: " + RecordGaps::text(finished.LeftOut)))
        << shown.toPlainText().toStdString();
}

TEST(DetailInfoDialog, TheLinkTargetsAndShowsTheFileNameUnchanged)
{
    // Each of the awkward names holds something that markup could alter: blanks, quotes, angle
    // brackets, text that already looks like an entity, line breaks, tabs or characters beyond
    // ASCII. "&amp;" in a name must come back as those five characters, not as "&".
    const QString names[] = {
        "/tmp/my exports/Cam 1/20240102030405_20240102033405.mov",
        "/tmp/it's \"mine\" & <yours>/a.mov",
        "/tmp/&amp; &#39; &lt;b&gt;/x.mov",
        "/tmp/two  blanks/ end /x.mov",
        "/tmp/lines\nand\ttabs/x.mov",
        QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9 \xe2\x98\x83/\xf0\x9f\x8e\xa5.mov"),
        "no-folder.mov",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        YQ::_EXPORT_TASK t = task(YQ::FinishedState, 0, name);
        DetailInfoDialog dialog(&t);
        const Link link = linkOf(labelText(dialog, "detailLabel"));
        EXPECT_EQ(name, link.href);
        EXPECT_EQ(" " + name + " ", link.shown);
        // With AutoText Qt guesses from the text whether it is rich. linkOf() parses everything as
        // HTML and would not notice a changed format, so the format is checked apart.
        EXPECT_EQ(Qt::AutoText, dialog.findChild<QLabel*>("detailLabel")->textFormat());
    }
}

TEST(DetailInfoDialog, TheLinkOpensTheFolderOfTheFileAsOneArgumentOrSaysItFailed)
{
    QTemporaryDir root;
    // Blanks, quotes and a part that looks like an option would break a command line put together
    // as one string; here the folder must arrive as a single argument.
    const QString folder = root.path() + "/it's \"a\" & <b> -x";
    ASSERT_TRUE(QDir().mkpath(folder));
    YQ::_EXPORT_TASK t = task(YQ::FinishedState, 0, folder + "/clip 1.mov");
    DetailInfoDialog dialog(&t);
    auto* detail = dialog.findChild<QLabel*>("detailLabel");
    const QString href = linkOf(detail->text()).href;
    {
        // The scope ends this spy before the loop below makes its own, so its handlers and
        // recorded runs stay out of the later cases.
        OpenerSpy opener(0);
        // Stands for a click on the link.
        emit detail->linkActivated(href);
        ASSERT_EQ(1u, opener.runs.size());
        EXPECT_EQ((QStringList{"xdg-open", folder}), opener.runs[0]);
        EXPECT_EQ(0, opener.seen.shown);
    }
    struct Case {
        const char* name;
        int status;
        bool removeFolder;
        size_t runs;
    };
    // A status other than 0 counts as a failure, whether the program ran or not. The deleted
    // folder has to come last because the later cases would miss it; its status of 0 would mean
    // success, so the box can only come from the folder check made before any run.
    for (const Case c : {Case{"opener fails", 3, false, 1}, Case{"opener cannot start", -2, false, 1},
                         Case{"folder deleted", 0, true, 0}}) {
        SCOPED_TRACE(c.name);
        if (c.removeFolder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        OpenerSpy opener(c.status);
        emit detail->linkActivated(href);
        EXPECT_EQ(c.runs, opener.runs.size());
        EXPECT_EQ(1, opener.seen.shown);
        EXPECT_EQ("Open File", opener.seen.title);
        EXPECT_EQ("Open File Error!", opener.seen.text);
        EXPECT_EQ(QStringList{"Ok"}, opener.seen.buttons);
    }
}

TEST(DetailInfoDialog, AFileDirectlyUnderTheRootOpensTheRoot)
{
    OpenerSpy opener(0);
    // openFile() works from the path it is given, so the dialog needs no task here. Cutting
    // "/clip.mov" at its last slash leaves nothing, and the expected folder is "/" rather than an
    // empty argument.
    DetailInfoDialog dialog(nullptr);
    dialog.openFile("/clip.mov");
    ASSERT_EQ(1u, opener.runs.size());
    EXPECT_EQ((QStringList{"xdg-open", "/"}), opener.runs[0]);
}

TEST(DetailInfoDialog, Screenshots)
{
    YQ::_EXPORT_TASK finished =
        task(YQ::FinishedState, 0, "/home/operator/Exports/Cam 1/20240102030405_20240102033405.mov");
    // Without a file name, as a task that failed has no link to show.
    YQ::_EXPORT_TASK failed = task(YQ::ErrorState, YQ::OpenStreamError);
    const std::pair<YQ::_EXPORT_TASK*, const char*> shots[] = {{&finished, "detail-finished.png"},
                                                               {&failed, "detail-failed.png"}};
    for (const auto& [t, file] : shots) {
        DetailInfoDialog dialog(t);
        dialog.show();
        const std::string path = wardex_testing::Artefacts::path(file);
        // An empty path stops the test before anything is saved.
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(path)));
    }
}
