// The skin manager over a temporary program folder: which skin the INI file
// picks, sprite cells, icons, movies and the style sheet's bytes.
#include "SkinMgr.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a new fixture and with it an empty program folder, which is deleted again when
// the fixture goes.
class Skin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Tests hand the manager only the program folder; the skin/client part is added here just as
    // the manager must add it itself. The relative part starts with a skin name, or is config.ini.
    QString path(const QString& relative) const { return m_dir.path() + QStringLiteral("/skin/client/") + relative; }

    // Opening a file does not create its folder, hence the mkpath. Writing again replaces the old
    // content, which lets a test change config.ini, and the file is closed on return, before a
    // manager reads it.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A 64 x 32 sheet of 16 x 16 cells, each of its own colour.
    void writeSheet(const QString& relative)
    {
        // The image starts uninitialised; the 4 x 2 cells cover all of its pixels.
        QImage sheet(64, 32, QImage::Format_ARGB32);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Made anew for each cell, so that it has ended before the next painter opens on
                // the same image and before the sheet is saved.
                QPainter painter(&sheet);
                painter.fillRect(column * 16, row * 16, 16, 16, cellColour(column, row));
            }
        }
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(sheet.save(path(relative)));
    }

    // Gives eight distinct colours within range: cell (2, 1) is (120, 120, 200) and the largest
    // values are 180 and 120. PNG keeps them exactly, so pixels can be compared for equality.
    static QColor cellColour(int column, int row) { return QColor(column * 60, row * 120, 200); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Skin, TheIniFileNamesTheSkinAndDefaultIsTheFallback)
{
    writeSheet(QStringLiteral("default/Logic/sheet.png"));
    writeSheet(QStringLiteral("blue/Logic/sheet.png"));
    write(QStringLiteral("blue/Logic/only-blue.png"), QByteArray());

    SkinMgr withoutIni(m_dir.path(), nullptr);
    EXPECT_FALSE(withoutIni.getPixmap(QStringLiteral("Logic"), QStringLiteral("sheet.png"), QSize(), -1, -1).isNull());
    // The section exists but has no skin key, which must lead to the default skin just like a
    // missing file.
    write(QStringLiteral("config.ini"), "[normal]\nother=1\n");
    SkinMgr withoutKey(m_dir.path(), nullptr);
    EXPECT_FALSE(withoutKey.getPixmap(QStringLiteral("Logic"), QStringLiteral("sheet.png"), QSize(), -1, -1).isNull());

    write(QStringLiteral("config.ini"), "[normal]\nskin=blue\n");
    write(QStringLiteral("blue/stylesheet_mac.css"), "QWidget { color: blue; }");
    SkinMgr blue(m_dir.path(), nullptr);
    QString qss;
    ASSERT_TRUE(blue.getQss(qss));
    EXPECT_EQ(QStringLiteral("QWidget { color: blue; }"), qss);
    // The default skin still has a sheet.png, so a null pixmap shows that a picture missing from
    // the chosen skin is not taken from the default one.
    QFile::remove(path(QStringLiteral("blue/Logic/sheet.png")));
    EXPECT_TRUE(blue.getPixmap(QStringLiteral("Logic"), QStringLiteral("sheet.png"), QSize(), -1, -1).isNull())
        << "pictures come from the chosen skin only, never cached";
}

TEST_F(Skin, SpriteCellsAndWholePictures)
{
    writeSheet(QStringLiteral("default/PlayView/sheet.png"));
    SkinMgr skin(m_dir.path(), nullptr);
    const QString dir = QStringLiteral("PlayView");
    const QString file = QStringLiteral("sheet.png");

    QImage cell = skin.getPixmap(dir, file, QSize(16, 16), 2, 1).toImage();
    ASSERT_EQ(QSize(16, 16), cell.size());
    EXPECT_EQ(cellColour(2, 1).rgb(), cell.pixel(0, 0)) << "the cell whose corner is (32, 16)";
    EXPECT_EQ(cellColour(2, 1).rgb(), cell.pixel(15, 15));
    // A negative column or row alone is enough to get the whole 64 x 32 sheet, even with a valid
    // cell size.
    for (auto [column, row] : {std::pair{-1, 1}, std::pair{2, -1}})
        EXPECT_EQ(QSize(64, 32), skin.getPixmap(dir, file, QSize(16, 16), column, row).size());
    // Were the cell arguments used, the second icon would show only cell (3, 1), in the single
    // colour (180, 120, 200).
    EXPECT_EQ(skin.getIcon(dir, file, QSize(), -1, -1).pixmap(64, 32).toImage(),
              skin.getIcon(dir, file, QSize(16, 16), 3, 1).pixmap(64, 32).toImage())
        << "size, column and row do not change an icon";
    EXPECT_TRUE(skin.getPixmap(dir, QStringLiteral("missing.png"), QSize(16, 16), 0, 0).isNull());
}

TEST_F(Skin, StyleSheetIsReadAsLatin1AndMoviesAreTheCallers)
{
    SkinMgr skin(m_dir.path(), nullptr);
    QString qss = QStringLiteral("untouched");
    // No style sheet exists yet: the call fails and leaves the caller's string as it was.
    EXPECT_FALSE(skin.getQss(qss));
    EXPECT_EQ(QStringLiteral("untouched"), qss);

    // "é" in UTF-8 is two bytes: read as Latin-1 they are two characters.
    write(QStringLiteral("default/stylesheet_mac.css"), QByteArray("a\xc3\xa9\xff", 4));
    // The same manager that failed before now succeeds, so the file is looked for at the call and
    // an earlier failure is not remembered.
    ASSERT_TRUE(skin.getQss(qss));
    ASSERT_EQ(4, qss.size());
    EXPECT_EQ(QChar(0xc3), qss[1]);
    EXPECT_EQ(QChar(0xa9), qss[2]);
    EXPECT_EQ(QChar(0xff), qss[3]);

    // Two calls for one file give two objects without a parent, so the caller must delete each;
    // the unique_ptr does that here.
    std::unique_ptr<QMovie> a(skin.getMovie(QStringLiteral("PlayView"), QStringLiteral("busy.gif")));
    std::unique_ptr<QMovie> b(skin.getMovie(QStringLiteral("PlayView"), QStringLiteral("busy.gif")));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(nullptr, a->parent());
    EXPECT_FALSE(a->isValid()) << "a missing file gives a movie that is not valid";
    EXPECT_EQ(path(QStringLiteral("default/PlayView/busy.gif")), a->fileName());
}
