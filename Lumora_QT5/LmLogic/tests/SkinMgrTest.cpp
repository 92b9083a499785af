// The skin manager over a resource tree built into this test program: a
// 4 x 2 sprite sheet of 16-pixel cells, each cell its own colour, and a
// style sheet with a Latin-1 byte.
#include "LmTestSupport.h"
#include "SkinMgr.h"

#include <QFile>
#include <QImage>
#include <QMovie>

#include <memory>

namespace {

QColor cellColour(int col, int row)
{
    return QColor(40 + col * 50, 60 + row * 120, 200);
}

} // namespace

TEST(LmSkinMgr, CutsTheCellOfTheSpriteOrGivesTheWholeImage)
{
    SkinMgr skin;
    const QPixmap cell = skin.getPixmap("test", "sprite.png", QSize(16, 16), 2, 1);
    ASSERT_EQ(QSize(16, 16), cell.size());
    const QImage image = cell.toImage();
    EXPECT_EQ(cellColour(2, 1).rgb(), image.pixel(0, 0));
    EXPECT_EQ(cellColour(2, 1).rgb(), image.pixel(15, 15));
    // The whole sheet whenever a cell number is -1, whatever the size.
    EXPECT_EQ(QSize(64, 32), skin.getPixmap("test", "sprite.png", QSize(16, 16), -1, 1).size());
    EXPECT_EQ(QSize(64, 32), skin.getPixmap("test", "sprite.png", QSize(5, 5), 3, -1).size());
    EXPECT_TRUE(skin.getPixmap("test", "missing.png", QSize(16, 16), 0, 0).isNull());

    const QIcon icon = skin.getIcon("test", "sprite.png", QSize(1, 1), 7, 7);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(QSize(64, 32), icon.actualSize(QSize(64, 64)));
}

TEST(LmSkinMgr, ReadsTheStyleSheetAsLatin1AndMakesAMovieEachTime)
{
    SkinMgr skin;
    QString qss;
    ASSERT_TRUE(skin.getQss(qss));
    QFile file(":/Resources/qss/stylesheet.css");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.contains('\xe9'));
    EXPECT_EQ(QString::fromLatin1(bytes), qss);
    EXPECT_TRUE(qss.contains(QChar(0xe9)));

    std::unique_ptr<QMovie> first(skin.getMovie("test", "sprite.png"));
    std::unique_ptr<QMovie> second(skin.getMovie("test", "sprite.png"));
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(nullptr, first->parent());
    EXPECT_EQ(":/Resources/images/test/sprite.png", first->fileName());
}
