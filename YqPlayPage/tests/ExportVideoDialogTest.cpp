// The export dialog: when Export closes it, what it hands back, and the
// folder chooser behind Browse.
#include <DialogAnswerer.h>
#include <ExportVideoDialog.h>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks the button up by its Qt object name, so renaming one in the dialog stops these tests from
// finding it.
QPushButton* button(ExportVideoDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(name);
}

} // namespace

TEST(ExportVideoDialog, ExportClosesItOnlyWithBothTextsWhichComeBackUnchanged)
{
    struct Case {
        QString name;
        QString path;
        bool accepted;
    };
    // The last case shows that blanks count as text: they are accepted and come back untrimmed.
    const Case cases[] = {
        {"", "/srv/export", false},
        {"Task", "", false},
        {"", "", false},
        {"Task", "/srv/export", true},
        {"   ", " ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name '" << c.name.toStdString() << "' path '" << c.path.toStdString()
                                        << "'");
        ExportVideoDialog dialog;
        dialog.setExportName(c.name);
        dialog.setExportPath(c.path);
        // Shown without a modal loop, so the test keeps control; click() runs the dialog's handler
        // before it returns and the outcome can be checked at once.
        dialog.show();
        button(dialog, "exportBtn")->click();
        EXPECT_EQ(!c.accepted, dialog.isVisible());
        // A dialog that is still open also has the result Rejected, so the visibility check above
        // is what tells a refused export from a closed dialog.
        EXPECT_EQ(c.accepted ? QDialog::Accepted : QDialog::Rejected, dialog.result());
        EXPECT_EQ(c.name, dialog.exportName());
        EXPECT_EQ(c.path, dialog.exportPath());
    }

    ExportVideoDialog cancelled;
    cancelled.setExportName("Task");
    cancelled.setExportPath("/srv/export");
    cancelled.show();
    button(cancelled, "cancelBtn")->click();
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(QDialog::Rejected, cancelled.result());
    EXPECT_EQ(QSize(400, 300), cancelled.size());
}

TEST(ExportVideoDialog, BrowseTakesAChosenFolderAndACancelledChooserKeepsThePath)
{
    struct Asked {
        QWidget* parent;
        QString caption;
        QString start;
    };
    std::vector<Asked> asked;
    // One answer for each Browse click, taken in order; the second plays the cancelled chooser. A
    // further click would need another entry, as takeFirst requires a non-empty list.
    QStringList answers{"/srv/chosen", ""};
    auto dialogs = std::make_unique<DialogAnswerer>();
    // The handler holds references to asked and answers, which are declared before the answerer
    // and so outlive it.
    dialogs->when(DialogAnswerer::ofKind(AskedDialog::Folder), [&](const AskedDialog& chooser) {
        asked.push_back({chooser.parent, chooser.title, chooser.text});
        return DialogAnswer::choose(answers.takeFirst());
    });
    ExportVideoDialog dialog;
    dialog.setExportPath("/srv/first");
    dialog.show();
    button(dialog, "browseBtn")->click();
    EXPECT_EQ("/srv/chosen", dialog.exportPath());
    button(dialog, "browseBtn")->click();
    EXPECT_EQ("/srv/chosen", dialog.exportPath()) << "cancelled";
    EXPECT_TRUE(dialog.isVisible());
    dialogs.reset();

    // A fatal check, because the lines below index both entries.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(&dialog, asked[0].parent);
    EXPECT_EQ("Select a path to save", asked[0].caption);
    EXPECT_EQ("/srv/first", asked[0].start);
    // The second chooser opens at the folder picked by the first, so the start folder follows the
    // current path rather than the initial one.
    EXPECT_EQ("/srv/chosen", asked[1].start);
}
