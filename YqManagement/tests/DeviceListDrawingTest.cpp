// The device lists' cells painted into pictures (colours, the check box two
// pixels into the first cell, elision over the whole width) and the
// select-all header's presses either side of x 18.
#include <AddedDeviceDelegate.h>
#include <CheckBoxHeaderView.h>
#include <CheckBoxPictures.h>
#include <NetDeviceDelegate.h>

#include <yq/YqRecords.h>

#include <QAbstractTableModel>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Delegates paint single cells into off-screen images, and the tests judge the result pixel by
// pixel. RowModel supplies indexes that carry a row record, paintCell runs one delegate over one
// such index, and the small helpers below it compare colours and areas of the picture. The header
// test instead needs a shown table, because it sends mouse clicks and compares two grabs of the
// header.
const QColor kMagenta(255, 0, 255);
const QColor kBlue(51, 153, 255);
const QColor kDark(51, 51, 51);

// Rows of texts whose indexes carry a row record, as the device models'
// do.
template <typename Row>
class RowModel : public QAbstractTableModel {
public:
    // One record is made for each row of texts, so both vectors have the same length. The loop
    // reads m_texts because the parameter has already been moved from.
    RowModel(std::vector<QStringList> texts, int columns) : m_texts(std::move(texts)), m_columns(columns)
    {
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_rows.push_back(std::make_unique<Row>());
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_columns; }
    // hasIndex checks the bounds before m_rows is subscripted. The record's address travels as the
    // index's internal pointer.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column, m_rows[static_cast<size_t>(row)].get())
                                             : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        // value() gives an empty string for a column past the end of a short row, where operator[]
        // would be out of range.
        return m_texts[static_cast<size_t>(index.row())].value(index.column());
    }
    // Lets a test set a record's state, such as its check mark, before painting. No dataChanged is
    // emitted, so a view already showing the row would not be told.
    Row& row(int r) { return *m_rows[static_cast<size_t>(r)]; }

private:
    std::vector<QStringList> m_texts;
    int m_columns;
    // The records are held by pointer so that their addresses stay the same while the vector
    // grows; the indexes point at them.
    std::vector<std::unique_ptr<Row>> m_rows;
};

QImage paintCell(const XDelegate& delegate, const QModelIndex& index, bool selected, int width = 200)
{
    QImage image(width, XDelegate::kRowHeight, QImage::Format_ARGB32);
    // Magenta is neither of the two row backgrounds, so a pixel the delegate leaves unpainted
    // fails the background checks.
    image.fill(kMagenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // The cell fills the image from its origin, so cell coordinates and image coordinates are the
    // same.
    option.rect = QRect(0, 0, width, XDelegate::kRowHeight);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

int distance(const QColor& a, const QColor& b)
{
    // The sum runs from 0 for equal colours to 765 for black against white. Alpha is not compared.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixel of the area most unlike the background: the core of a glyph.
QColor textColour(const QImage& image, const QRect& area, const QColor& background)
{
    // Starting from the background, at distance 0, means an area without any glyph returns the
    // background itself.
    QColor best = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (distance(pixel, background) > distance(best, background))
                best = pixel;
        }
    }
    return best;
}

bool onlyColour(const QImage& image, const QRect& area, const QColor& colour)
{
    // bottom() and right() are inclusive: QRect(0, 0, 2, 35) covers x 0 to 1 and y 0 to 34.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != colour)
                return false;
        }
    }
    return true;
}

// The check box picture as it shows at (left, top) over the background.
bool showsBox(const QImage& image, const QPixmap& box, int left, int top, const QColor& background)
{
    // The format matches paintCell's, since images of different formats do not compare equal. The
    // background goes in first so that any see-through part of the picture blends with the same
    // colour as in the cell.
    QImage expected(16, 16, QImage::Format_ARGB32);
    expected.fill(background);
    QPainter painter(&expected);
    painter.drawPixmap(QRect(0, 0, 16, 16), box);
    painter.end();
    return image.copy(left, top, 16, 16) == expected;
}

} // namespace

TEST(DeviceListDelegates, CellsShowTheirRowsStateAndText)
{
    const QPixmap checked = CheckBoxPictures::checked();
    const QPixmap unchecked = CheckBoxPictures::unchecked();
    ASSERT_FALSE(checked.isNull()) << "the skin's check box is missing";
    // If both pictures were alike, the cases below could not tell a checked row from an unchecked
    // one.
    ASSERT_FALSE(checked.toImage() == unchecked.toImage());

    RowModel<YQ::_DeviceInfo> added({{"Gate", "Quendra,IPC", "10.0.0.1", "80"}, {"", "", "", ""}}, 4);
    RowModel<YQ::_NetDeviceInfo> found({{"Cam", "IPC", "10.0.0.2"}}, 3);
    added.row(0).checked = true;
    AddedDeviceDelegate addedDelegate;
    NetDeviceDelegate netDelegate;
    // With the 35 pixel rows the checks below count on, (35 - 16) / 2 is 9 in whole numbers.
    const int boxTop = (XDelegate::kRowHeight - 16) / 2;

    const struct {
        const char* name;
        const XDelegate& delegate;
        QModelIndex index;
        bool selected;
        const QPixmap* box; // in the first column only
    } cases[] = {
        {"checked, selected", addedDelegate, added.index(0, 0), true, &checked},
        {"checked, not selected", addedDelegate, added.index(0, 0), false, &checked},
        {"another column, selected", addedDelegate, added.index(0, 2), true, nullptr},
        {"another column", addedDelegate, added.index(0, 2), false, nullptr},
        {"found device, unchecked", netDelegate, found.index(0, 0), false, &unchecked},
        {"found device, selected", netDelegate, found.index(0, 1), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = paintCell(c.delegate, c.index, c.selected);
        const QColor background = c.selected ? kBlue : kDark;
        // The top right and bottom left corners show that the background reaches the cell's edges.
        // Both lie outside the box, which covers x 2 to 17.
        EXPECT_EQ(image.pixelColor(199, 0), background);
        EXPECT_EQ(image.pixelColor(0, 34), background);
        // Beside a box the scan starts at x 20, so the box's own colours are not taken for the
        // text's.
        const QColor text = textColour(image, QRect(c.box != nullptr ? 20 : 0, 0, 180, 35), background);
        // The margin of 120 allows for smoothed glyph edges. A missing text still fails: the bare
        // background is 459 from black when selected and 612 from white when not.
        EXPECT_LT(distance(text, c.selected ? QColor(0, 0, 0) : QColor(255, 255, 255)), 120)
            << text.name().toStdString();
        if (c.box != nullptr) {
            EXPECT_TRUE(showsBox(image, *c.box, 2, boxTop, background));
            EXPECT_TRUE(onlyColour(image, QRect(0, 0, 2, 35), background)) << "the box starts two pixels in";
        }
    }

    // An empty text draws the background, and in the first column the box.
    const QImage empty = paintCell(addedDelegate, added.index(1, 0), false);
    EXPECT_TRUE(showsBox(empty, unchecked, 2, boxTop, kDark));
    // The box ends at x 17, so everything from x 18 to 199 must be plain background.
    EXPECT_TRUE(onlyColour(empty, QRect(18, 0, 182, 35), kDark));
    EXPECT_TRUE(onlyColour(paintCell(addedDelegate, added.index(1, 2), true), QRect(0, 0, 200, 35), kBlue));
}

TEST(DeviceListDelegates, ALongTextIsElidedToTheWholeCellAndCentred)
{
    const QString text = QString(60, QLatin1Char('W'));
    RowModel<YQ::_NetDeviceInfo> found({{"", "", text}}, 3);
    NetDeviceDelegate delegate;
    const int width = 150;
    const QImage image = paintCell(delegate, found.index(0, 2), false, width);

    // The text elided to the whole cell's width, drawn centred in the cell
    // narrowed by ten pixels each side (and cut there).
    QImage expected(width, XDelegate::kRowHeight, QImage::Format_ARGB32);
    expected.fill(kDark);
    QPainter painter(&expected);
    painter.setPen(Qt::white);
    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideRight, width);
    ASSERT_NE(elided, text);
    // The two widths, 150 and 130, must elide differently, or the picture could not show which of
    // them the delegate used.
    ASSERT_NE(elided, painter.fontMetrics().elidedText(text, Qt::ElideRight, width - 20));
    painter.drawText(QRect(10, 0, width - 20, XDelegate::kRowHeight), Qt::AlignCenter | Qt::TextSingleLine, elided);
    painter.end();
    EXPECT_TRUE(image == expected);
    // The drawing rectangle spans x 10 to 139, which leaves ten background pixels at either side
    // even where the elided text is wider than it.
    EXPECT_TRUE(onlyColour(image, QRect(0, 0, 10, 35), kDark));
    EXPECT_TRUE(onlyColour(image, QRect(width - 10, 0, 10, 35), kDark));
}

TEST(CheckBoxHeader, APressLeftOfX18TogglesTheBoxAndNeverSorts)
{
    RowModel<YQ::_DeviceInfo> model({{"b", "1"}, {"a", "2"}}, 2);
    QTableView table;
    auto* header = new CheckBoxHeaderView(Qt::Horizontal, &table);
    table.setModel(&model);
    table.setHorizontalHeader(header);
    // A header made by hand does not react to section clicks until told to, unlike the one a table
    // view makes for itself.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    table.setSortingEnabled(true);
    table.resize(400, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // The indicator starts on section 1, so a click that sorts by section 0 visibly moves it.
    header->setSortIndicator(1, Qt::AscendingOrder);
    QSignalSpy clicked(header, &CheckBoxHeaderView::checkBoxClicked);
    const int y = header->height() / 2;

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(17, y));
    ASSERT_EQ(1, clicked.count());
    // takeFirst also empties the spy, so the later counts start again from zero.
    EXPECT_TRUE(clicked.takeFirst().at(0).toBool());
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(1, header->sortIndicatorSection()) << "a press on the box is no section press";

    // At x 18 the press belongs to the section under it, which sorts.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(18, y));
    EXPECT_EQ(0, clicked.count());
    EXPECT_EQ(0, header->sortIndicatorSection());
    EXPECT_TRUE(header->isChecked());

    // setChecked repaints only on a change and never signals.
    header->setChecked(true);
    header->setChecked(false);
    EXPECT_EQ(0, clicked.count());
    EXPECT_FALSE(header->isChecked());

    // The box is drawn two pixels into the first section: checked and
    // unchecked headers differ there and nowhere else.
    header->setChecked(true);
    const QImage on = header->grab().toImage();
    header->setChecked(false);
    const QImage off = header->grab().toImage();
    ASSERT_EQ(on.size(), off.size());
    const QRect boxArea(2, (header->height() - 16) / 2, 16, 16);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < on.height(); ++y) {
        for (int x = 0; x < on.width(); ++x) {
            // Each differing pixel is counted as inside or outside the box. Some must differ
            // inside, which shows that the box is drawn at all, and none outside.
            if (on.pixel(x, y) != off.pixel(x, y))
                ++(boxArea.contains(x, y) ? inside : outside);
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);
}
