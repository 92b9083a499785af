// The retention editor (minutes in and out, units and their limits) and the
// recording-folder editor (made, probed for writing, refused) in a scratch
// folder; boxes are answered through the asker.
#include "StorageTestSupport.h"

#include <QEditBox.h>
#include <QPathEditButton.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using storage_test::BoxRecorder;

// Each row goes through setText() and is read back three ways: the number, the unit and the
// minutes from time(). 1500 is 25 whole hours but no whole number of days, so it shows as 25 Hour;
// 2880 divides by 1440 and shows as 2 Day.
TEST(RetentionEditor, MinutesAreShownInTheLargestWholeUnit)
{
    const struct {
        // Sets the unit the box is on before the row's own value arrives, which decides whether
        // the unit changes and so whether the number is clamped.
        const char* before;  // minutes shown first, or null
        const char* minutes;
        const char* number;
        int unit;
        const char* time;
    } rows[] = {
        {nullptr, "7200", "5", QEditBox::Day, "7200"},
        {nullptr, "90", "90", QEditBox::Minute, "90"},
        {nullptr, "120", "2", QEditBox::Hour, "120"},
        {nullptr, "2880", "2", QEditBox::Day, "2880"},
        {nullptr, "1500", "25", QEditBox::Hour, "1500"},
        {nullptr, "1440", "1", QEditBox::Day, "1440"},
        {nullptr, "59", "59", QEditBox::Minute, "59"},
        {nullptr, "60000", "1000", QEditBox::Hour, "60000"},
        // Units that change clamp to the new unit's largest number.
        {"120", "527040", "365", QEditBox::Day, "525600"},
        {"120", "60001", "52560", QEditBox::Minute, "52560"},
        // Without a change of unit nothing is clamped.
        {"2880", "576000", "400", QEditBox::Day, "576000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.minutes);
        // A new box for each row, so the unit left by one row can't affect the clamping in the
        // next.
        QEditBox box;
        if (row.before != nullptr)
            box.setText(row.before);
        box.setText(row.minutes);
        EXPECT_EQ(box.numberField()->text(), row.number);
        // The QEditBox unit values double as the indexes of the unit choice.
        EXPECT_EQ(box.unitChoice()->currentIndex(), row.unit);
        EXPECT_EQ(box.time(), row.time);
    }
}

// Changing the unit keeps the number and not the duration: 5 days (7200 minutes) become 5 hours,
// 300 minutes. textChanged carries the new unit's name here, not the minutes.
TEST(RetentionEditor, AnotherUnitReadsTheSameNumberAndClampsIt)
{
    QEditBox box;
    box.setText("7200");
    // Attached after the first setText(), so the count of 1 below covers the unit change alone.
    QSignalSpy changes(&box, &QEditBox::textChanged);
    box.unitChoice()->setCurrentIndex(QEditBox::Hour);
    EXPECT_EQ(box.numberField()->text(), "5");
    EXPECT_EQ(box.time(), "300");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "Hour");

    box.numberField()->setText("9000");
    box.unitChoice()->setCurrentIndex(QEditBox::Day);
    EXPECT_EQ(box.numberField()->text(), "365") << "9000 days are more than a year";
    // 365 already fits in minutes, so it stays and time() drops from 525600 to 365.
    box.unitChoice()->setCurrentIndex(QEditBox::Minute);
    EXPECT_EQ(box.time(), "365");
    EXPECT_EQ(changes.last().at(0).toString(), "Minute");
}

// The lower limit is applied when Return ends the edit, so the 0 has to be typed as keys. A new
// box stands on Day, hence 1 day or 1440 minutes.
TEST(RetentionEditor, ANumberBelowOneBecomesOneWhenEditingEnds)
{
    QEditBox box;
    box.show();
    box.numberField()->setText(QString());
    QTest::keyClicks(box.numberField(), "0");
    QTest::keyClick(box.numberField(), Qt::Key_Return);
    EXPECT_EQ(box.numberField()->text(), "1");
    EXPECT_EQ(box.time(), "1440") << "the unit stays Day";
}

// Each test gets its own scratch folder and a recorder that presses the first button of every
// message box, so a refusal can't block the run.
class FolderEditor : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
    BoxRecorder m_boxes;
};

// Covers a nested path with no parents yet and an existing folder whose in.txt has the same name
// as the write probe.
TEST_F(FolderEditor, AFolderIsMadeAndAnInTxtThereKeptByteForByte)
{
    QPathEditButton editor(path("old"));
    QSignalSpy changes(&editor, &QPathEditButton::textChanged);

    const QString fresh = path("a/b/c");
    editor.setText(fresh);
    EXPECT_EQ(editor.text(), fresh);
    EXPECT_TRUE(QDir(fresh).exists());
    EXPECT_FALSE(QFile::exists(fresh + "/in.txt")) << "the probe is removed";
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toString(), fresh);

    const QString kept = path("kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    // The length is given because the text holds a zero byte; without it the array would stop
    // after 16 of the 20 bytes.
    const QByteArray bytes("operator's notes\0\r\n\xff", 20);
    {
        // The inner scope closes the file, so its bytes are on disk before the editor probes the
        // folder.
        QFile note(kept + "/in.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(bytes);
    }
    editor.setText(kept);
    EXPECT_EQ(editor.text(), kept);
    QFile note(kept + "/in.txt");
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), bytes);
    // Covers both folders: accepting one asks nothing.
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

// A refusal must leave the old text, emit no textChanged, show exactly one box and make no folder.
TEST_F(FolderEditor, AFolderThatCannotBeUsedIsRefusedAndNothingChanges)
{
    QFile file(path("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString longName = path(QString(300, QLatin1Char('x')));
    const struct {
        QString folder;
        const char* box;
    } rows[] = {
        // Root writes anywhere; below a file no folder can be made.
        {path("file.txt/sub"), "You do not have permission to operate this path!"},
        {longName, "The path is too long: at most 255 bytes."},
        {path(QString(120, QChar(0x00e9))), "The path is too long: at most 255 bytes."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder.toStdString());
        // The recorder is shared by the rows, so earlier boxes are dropped before this row's are
        // counted.
        m_boxes.clear();
        QPathEditButton editor(path("old"));
        QSignalSpy changes(&editor, &QPathEditButton::textChanged);
        editor.setText(row.folder);
        EXPECT_EQ(editor.text(), path("old"));
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(m_boxes.texts(), QStringList{row.box});
        // Stops here when no box came, since front() needs one.
        ASSERT_EQ(m_boxes.boxes().size(), 1u);
        EXPECT_EQ(m_boxes.boxes().front().title, "Wardex");
        EXPECT_EQ(m_boxes.boxes().front().buttons, QStringList{"OK"});
        EXPECT_FALSE(QDir(row.folder).exists());
    }
}

TEST_F(FolderEditor, TheBrowsedFolderIsTakenWithForwardSlashes)
{
    QPathEditButton editor(path("old"));
    storage_test::FolderAnswer answer(m_dir.path() + "\\deep\\er");
    editor.browseButton()->click();
    EXPECT_EQ(editor.text(), path("deep/er"));
    EXPECT_TRUE(QDir(path("deep/er")).exists());

    // The newer answerer takes the folder question while it lives. A null folder stands for a
    // cancelled chooser, which leaves the text alone. The braces keep the line from being read as
    // a function declaration.
    storage_test::FolderAnswer cancelled{QString()};
    editor.browseButton()->click();
    EXPECT_EQ(editor.text(), path("deep/er"));
}
