// The tile's texts and file names: the data rate, a channel's folder, the
// names of snapshots and recordings.
#include "BitRateText.h"
#include "ChannelFolder.h"
#include "LocalMediaNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Leaves an empty file, closed when the QFile goes out of scope. The assertion ends only this
// function, so the calling test runs on after a failure.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// Bytes per second become bits, in steps of 1000 per unit. For 2050000 bits the remainder of 50000
// holds no full tenth of a million, hence 2.0.
TEST(BitRateText, OneTruncatedDecimalAndNonsenseAsZero)
{
    struct Case {
        double bytesPerSecond;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Dividing by 8 is exact in a double, so the limits are hit precisely: 2147483647 bits still
    // give a text, while one byte above 2147483648 bits counts as nonsense, like negative and
    // non-finite rates.
    const Case cases[] = {
        {125000, "1.0 Mbps "},
        {1500, "12.0 Kbps "},
        {100, "800 bps "},
        {0, "0 bps "},
        {2050000.0 / 8, "2.0 Mbps "},   // not "2.50": the fraction is tenths
        {2990000.0 / 8, "2.9 Mbps "},   // truncated, not rounded
        {1999.0 / 8, "1.9 Kbps "},
        {999.0 / 8, "999 bps "},
        {0.1, "0 bps "},
        {nan, "0 bps "},
        {inf, "0 bps "},
        {-inf, "0 bps "},
        {-125000, "0 bps "},
        {1e300, "0 bps "},
        {2147483647.0 / 8, "2147.4 Mbps "},
        {2147483648.0 / 8 + 1, "0 bps "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.text), BitRateText::format(c.bytesPerSecond)) << c.bytesPerSecond;
}

// Slashes and control characters each become one underscore, and an empty name gets a fixed one.
// Dots survive inside a longer name, but a name that is only two dots is replaced as a whole.
TEST(ChannelFolder, OneComponentUnderTheRootWithOrWithoutItsSlash)
{
    EXPECT_EQ("/r/Cam 1/", ChannelFolder::path("/r", "Cam 1"));
    EXPECT_EQ("/r/Cam 1/", ChannelFolder::path("/r/", "Cam 1"));
    EXPECT_EQ("/r/ChannelName/", ChannelFolder::path("/r", ""));
    EXPECT_EQ("/r/_/", ChannelFolder::path("/r", ".."));
    EXPECT_EQ("/r/.._.._etc_/", ChannelFolder::path("/r", "../../etc/"));
    // The last letter is a literal of its own because c is a hex digit and would otherwise be read
    // into the escape before it.
    EXPECT_EQ("/r/a_b_c/", ChannelFolder::path("/r", QString("a") + QChar(0) + "b\x1f" + "c"));
    EXPECT_EQ("ChannelName", ChannelFolder::folderName(""));
    // The 400 characters would take 800 bytes. A 128th character would bring the name to 256, so
    // it is cut at 254, between characters.
    EXPECT_EQ(254, ChannelFolder::folderName(QString(400, QChar(0xe9))).toUtf8().size())
        << "two-byte characters: 127 fit in 255 bytes";
}

TEST(ChannelFolder, PathsFitTheSdkFieldUpTo1023BytesInTheLocalEncoding)
{
    EXPECT_TRUE(ChannelFolder::fitsLocalPath(QString(1023, 'a')));
    EXPECT_FALSE(ChannelFolder::fitsLocalPath(QString(1024, 'a')));
    // Counted in bytes, not characters.
    const QString wide = "/" + QString(511, QChar(0xe9));
    // One byte for the slash and two for each of 511 letters. This checks the premise first: in a
    // locale that encodes the letter in one byte, the checks below would not test the limit.
    ASSERT_EQ(1023, QFile::encodeName(wide).size());
    EXPECT_TRUE(ChannelFolder::fitsLocalPath(wide));
    EXPECT_FALSE(ChannelFolder::fitsLocalPath(wide + "x"));
}

// The names taken are those of files on disk. Asking twice without creating the file gives the
// same path, so a caller must write the file before it asks for the next name.
TEST(LocalMediaNames, ANumberOnlyWhenTheNameIsTaken)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime at(QDate(2024, 5, 1), QTime(12, 0, 0));
    const QString first = LocalMediaNames::freePath(folder, at, ".jpg");
    EXPECT_EQ(folder + "20240501120000.jpg", first);
    EXPECT_EQ(first, LocalMediaNames::freePath(folder, at, ".jpg")) << "nothing written yet, nothing taken";
    touch(first);
    const QString second = LocalMediaNames::freePath(folder, at, ".jpg");
    EXPECT_EQ(folder + "20240501120000_1.jpg", second);
    touch(second);
    // With the plain name and number 1 both on disk, the search goes on to 2.
    EXPECT_EQ(folder + "20240501120000_2.jpg", LocalMediaNames::freePath(folder, at, ".jpg"));
    // Another extension is another name.
    EXPECT_EQ(folder + "20240501120000.mov", LocalMediaNames::freePath(folder, at, ".mov"));
}

// The stop time goes between the base name and the extension. The started file is never created
// here, so the name is worked out from the path alone; only the finished name is looked up on
// disk, and numbered if taken.
TEST(LocalMediaNames, AFinishedRecordingIsNamedByItsStartAndStop)
{
    QTemporaryDir dir;
    const QString started = dir.path() + "/20240501120000.mov";
    const QDateTime stop(QDate(2024, 5, 1), QTime(12, 30, 0));
    const QString finished = dir.path() + "/20240501120000_20240501123000.mov";
    EXPECT_EQ(finished, LocalMediaNames::finishedRecordPath(started, stop));
    touch(finished);
    EXPECT_EQ(dir.path() + "/20240501120000_20240501123000_1.mov", LocalMediaNames::finishedRecordPath(started, stop));
    // A numbered start keeps its number in the base name.
    EXPECT_EQ(dir.path() + "/20240501120000_1_20240501123000.mov",
              LocalMediaNames::finishedRecordPath(dir.path() + "/20240501120000_1.mov", stop));
}
