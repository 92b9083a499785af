// The tests' answerer: answers in order, then by rule, records what was
// asked, runs dialogs through the test's handler, and fails on what the
// test did not answer without leaving anything open.
#include <DialogAnswerer.h>

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A question whose default button is 0, "Yes", and whose escape button is 1, "No". The tests tell
// by the returned number which of the two was used as the fallback.
DialogMessage question(const QString& text)
{
    return DialogMessage::withTexts(QMessageBox::Question, "Wardex", text, {"Yes", "No"}, 0, 1);
}

} // namespace

// The answers given with then() are used up in order by the first three questions; after that the
// rules given with when() apply. A rule is not used up: the one for "Delete" answers two
// questions.
TEST(DialogAnswererTest, AnswersByRuleThenInOrderAndRecordsWhatWasAsked)
{
    DialogAnswerer answers;
    // Creating an answerer installs it as the current service, so code that asks through
    // DialogService::current() reaches it without being handed it.
    EXPECT_EQ(&answers, &DialogService::current());
    answers.then(DialogAnswer::press("No"))
        .then(DialogAnswer::type("profile 2"))
        .then(DialogAnswer::choose("/tmp/out.sql"))
        .when(DialogAnswerer::saying("Delete"), DialogAnswer::pressIndex(0))
        .when(DialogAnswerer::ofKind(AskedDialog::OpenFolder), DialogAnswer::open(true));
    DialogService& service = DialogService::current();
    QString name;
    EXPECT_EQ(1, service.ask(nullptr, question("Save?")));
    EXPECT_TRUE(service.askText(nullptr, "Add profile", "Name:", &name));
    EXPECT_EQ("profile 2", name);
    EXPECT_EQ("/tmp/out.sql", service.chooseSaveFile(nullptr, "Export", "/tmp/a.sql", "SQL(*.sql)"));
    EXPECT_EQ(0, service.ask(nullptr, question("Delete it?")));
    EXPECT_EQ(0, service.ask(nullptr, question("Delete that?")));
    EXPECT_TRUE(service.openFolder("/tmp"));

    ASSERT_EQ(6, answers.count());
    const AskedDialog& first = answers.asked()[0];
    EXPECT_TRUE(first.isQuestion());
    EXPECT_EQ("Wardex", first.title);
    EXPECT_EQ("Save?", first.text);
    EXPECT_EQ((QStringList{"Yes", "No"}), first.buttons);
    EXPECT_EQ(AskedDialog::Text, answers.asked()[1].kind);
    EXPECT_EQ("Name:", answers.asked()[1].text);
    EXPECT_EQ(AskedDialog::SaveFile, answers.asked()[2].kind);
    EXPECT_EQ("SQL(*.sql)", answers.asked()[2].filter);
    EXPECT_EQ("/tmp", answers.asked()[5].text);
    // Only the message boxes count here: "Save?", "Delete it?" and "Delete that?", out of six
    // questions in all.
    EXPECT_EQ(3u, answers.messages().size());
}

TEST(DialogAnswererTest, RunsADialogThroughTheHandlerWithoutAModalLoop)
{
    DialogAnswerer answers;
    QDialog dialog;
    dialog.setWindowTitle("Add Devices");
    auto* ok = new QPushButton("OK", &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    bool shownWhileHandled = false;
    // The click on OK accepts the dialog from inside the handler, which is where the Accepted
    // result below comes from.
    answers.when(DialogAnswerer::dialogOf<QDialog>(), DialogAnswer::handle([&](QDialog& shown) {
        shownWhileHandled = shown.isVisible();
        shown.findChild<QPushButton*>()->click();
    }));
    EXPECT_EQ(QDialog::Accepted, DialogService::current().run(dialog));
    EXPECT_TRUE(shownWhileHandled);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ("Add Devices", answers.asked().at(0).title);

    // Becomes the current service while the first answerer still exists, so the next dialog goes
    // to this one.
    DialogAnswerer leaves;
    leaves.then(DialogAnswer::handle([](QDialog&) {}));
    EXPECT_EQ(QDialog::Rejected, DialogService::current().run(dialog)) << "a dialog left open counts as rejected";
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogAnswererTest, AnUnscriptedQuestionFailsAndGetsTheEscapeOrDefaultButton)
{
    DialogAnswerer answers;
    // Starts at a value that is no button number, so the checks below show that the call did
    // return an answer.
    int answer = -2;
    // Passes only if the statement causes exactly one non-fatal failure containing the given text.
    // Unlike the fatal form, this macro lets the statement use local variables, so the answer can
    // be checked afterwards.
    EXPECT_NONFATAL_FAILURE(answer = DialogService::current().ask(nullptr, question("Quit?")), "did not answer");
    EXPECT_EQ(1, answer) << "the escape button";
    DialogMessage noEscape = question("Quit?");
    // Without an escape button the fallback is the default button, 0.
    noEscape.escapeButton = -1;
    EXPECT_NONFATAL_FAILURE(answer = DialogService::current().ask(nullptr, noEscape), "Quit?");
    EXPECT_EQ(0, answer) << "the default button";
    QDialog dialog;
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = DialogService::current().run(dialog), "did not answer the dialog");
    EXPECT_EQ(QDialog::Rejected, result);
    QString path = "x";
    EXPECT_NONFATAL_FAILURE(path = DialogService::current().chooseFolder(nullptr, "Folder", "/"), "folder chooser");
    EXPECT_TRUE(path.isEmpty());
}

TEST(DialogAnswererTest, AnAnswerThatDoesNotFitFails)
{
    DialogAnswerer answers;
    // The first answer names a button that the question lacks, and the escape button is returned
    // instead. The second is a path, which can't answer a message box.
    answers.then(DialogAnswer::press("Maybe")).then(DialogAnswer::choose("/tmp"));
    int answer = -2;
    EXPECT_NONFATAL_FAILURE(answer = DialogService::current().ask(nullptr, question("Quit?")), "no button \"Maybe\"");
    EXPECT_EQ(1, answer);
    EXPECT_NONFATAL_FAILURE(answer = DialogService::current().ask(nullptr, question("Quit?")), "does not fit");
}

TEST(DialogAnswererTest, AnAnswerLeftOverFailsAndTheServiceBeforeComesBack)
{
    DialogService* before = &DialogService::current();
    // The unused answer is reported when the answerer is destroyed, so its whole lifetime has to
    // lie inside the checked statement.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswerer answers;
            answers.then(DialogAnswer::press("Yes"));
        },
        "never asked");
    EXPECT_EQ(before, &DialogService::current());
}

// With passOn() an answerer hands a question that it has no answer for to the one installed before
// it and does not record it.
TEST(DialogAnswererTest, AnAnswererThatPassesOnLeavesOtherKindsToTheOneBefore)
{
    DialogAnswerer boxes;
    boxes.when(DialogAnswerer::ofKind(AskedDialog::Message), DialogAnswer::pressIndex(0));
    {
        DialogAnswerer folders;
        folders.passOn().when(DialogAnswerer::ofKind(AskedDialog::Folder), DialogAnswer::choose("/srv"));
        EXPECT_EQ("/srv", DialogService::current().chooseFolder(nullptr, "Folder", "/"));
        EXPECT_EQ(0, DialogService::current().ask(nullptr, question("Save?")));
        EXPECT_EQ(1, folders.count());
        EXPECT_EQ(1, boxes.count()) << "the box went to the answerer before";
    }
    // The inner answerer is gone and the outer one is current again. It has a rule for message
    // boxes only and does not pass on, so a folder question fails.
    EXPECT_NONFATAL_FAILURE(DialogService::current().chooseFolder(nullptr, "Folder", "/"), "folder chooser");
}
