// Opening a folder through the program's dialog service: what reaches the
// opener, what never does, and how the opener's status is read.
#include "QtDialogService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how the dialog service turns a folder path into one run of an outside opener. The fixture
// hands the service a callback that notes the program and arguments and returns a status set by
// the test; only the last test starts the real program. The folders are real ones in a temporary
// directory, because a path that is not an existing folder must never get as far as the callback.
struct OpenerRun {
    QString program;
    QStringList arguments;
};

// Records every run and answers with a fixed status.
class FolderOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_root.isValid()); }

    QString makeFolder(const QString& name)
    {
        EXPECT_TRUE(QDir(_root.path()).mkdir(name)) << name.toStdString();
        return _root.path() + "/" + name;
    }

    QTemporaryDir _root;
    std::vector<OpenerRun> _runs;
    int _status = 0;
    // Declared after _runs and _status, so it is destroyed before them. The callback reads _status
    // when it runs, which lets a test change the answer between calls.
    QtDialogService _service{[this](const QString& program, const QStringList& arguments) {
        _runs.push_back(OpenerRun{program, arguments});
        return _status;
    }};
};

} // namespace

TEST_F(FolderOpeningTest, PassesTheFolderAsOneAbsoluteArgumentUnchanged)
{
    // Names that a shell would split, expand or treat as syntax; each has to arrive as a single
    // list entry without added quotes.
    const QString names[] = {"two words", "say \"cheese\"", "it's", "a&b", "a<b>c", "semi;colon $HOME"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        _runs.clear();
        const QString folder = makeFolder(name);
        EXPECT_TRUE(_service.openFolder(folder));
        ASSERT_EQ(1u, _runs.size());
        EXPECT_EQ("xdg-open", _runs[0].program);
        EXPECT_EQ(QStringList{folder}, _runs[0].arguments);
    }
}

TEST_F(FolderOpeningTest, ARelativeFolderStartingWithADashGoesAsAnAbsolutePath)
{
    const QString folder = makeFolder("-n");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(_root.path()));
    const bool opened = _service.openFolder("-n");
    // The working directory belongs to the whole process, so it is put back before any check can
    // leave the test early.
    QDir::setCurrent(before);
    EXPECT_TRUE(opened);
    ASSERT_EQ(1u, _runs.size());
    ASSERT_EQ(1, _runs[0].arguments.size());
    EXPECT_EQ(QDir(_root.path()).absoluteFilePath("-n"), _runs[0].arguments[0]);
    EXPECT_TRUE(QDir::isAbsolutePath(_runs[0].arguments[0]));
}

TEST_F(FolderOpeningTest, WhatIsNotAFolderRunsNothing)
{
    QFile file(_root.path() + "/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {QString(), _root.path() + "/missing", file.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(_service.openFolder(path));
    }
    EXPECT_TRUE(_runs.empty());
}

TEST_F(FolderOpeningTest, OnlyAZeroExitCountsAsOpened)
{
    const QString folder = makeFolder("exports");
    const struct {
        int status;
        bool opened;
    } cases[] = {{0, true}, {3, false}, {1, false}, {-1, false}, {-2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        _status = c.status;
        EXPECT_EQ(c.opened, _service.openFolder(folder));
    }
    // Five cases give five runs: a failed opening is not tried again.
    EXPECT_EQ(std::size(cases), _runs.size());
}

// The real opener, given a folder that went away after it was checked.
TEST_F(FolderOpeningTest, TheRealOpenerFailsOnAFolderThatIsGone)
{
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        GTEST_SKIP() << "xdg-open is not installed";
    const QString folder = makeFolder("gone");
    int status = 0;
    QtDialogService real([&](const QString& program, const QStringList& arguments) {
        // Removing the folder inside the callback places the loss between the service's check and
        // the opener's start.
        QDir(folder).removeRecursively();
        status = QProcess::execute(program, arguments);
        return status;
    });
    EXPECT_FALSE(real.openFolder(folder));
    // The status starts at 0, so a non-zero value shows that the opener ran and failed, and that
    // the service did not refuse the folder beforehand.
    EXPECT_NE(0, status);
}
