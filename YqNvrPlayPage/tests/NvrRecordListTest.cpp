// The recorder page's file list: its model under the model tester, the
// check flags kept in the list's own copies, and the cards the delegate
// paints (text, geometry, colours of selected and unselected rows).
#include "NvrWorld.h"

#include <NvrRecordDelegate.h>
#include <NvrRecordDelegateColors.h>
#include <NvrRecordList.h>
#include <RecordListModel.h>

#include <ModelCheck.h>
#include <PaintedText.h>

#include <YqLogic.h>

#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using namespace nvr_test;

namespace {

const QColor kBk(30, 30, 30);
const QColor kSelectedBk(40, 80, 160);
const QColor kText(250, 250, 0);
const QColor kSelectedText(0, 250, 250);
const QColor kBorder(120, 0, 120);

QdRecordElementParam record(const char* name, uint32_t start, uint32_t stop)
{
    QdRecordElementParam r(yq_test::piece("ch-1", start, stop));
    std::memset(r.name, 0, sizeof(r.name));
    std::memcpy(r.name, name, strnlen(name, sizeof(r.name)));
    return r;
}

class RecordList : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_list.resize(275, 400);
        m_list.show();
        NvrRecordDelegateColors* colours = delegate()->colors();
        colours->setItemBkColor(kBk);
        colours->setItemSelectedBkColor(kSelectedBk);
        colours->setTextColor(kText);
        colours->setSelectTextColor(kSelectedText);
        colours->setItemBorderColor(kBorder);
    }
    void TearDown() override { YqLogic::ReleaseInstance(); }

    QTableView* table() { return m_list.tableView(); }
    NvrRecordDelegate* delegate() { return qobject_cast<NvrRecordDelegate*>(table()->itemDelegate()); }
    QImage paintTable()
    {
        QImage image(table()->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        table()->viewport()->render(&image);
        return image;
    }
    int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == colour.rgb() ? 1 : 0;
        }
        return n;
    }

    NvrRecordList m_list;
};

} // namespace

TEST_F(RecordList, TheModelPassesTheTesterThroughResetsAndChecks)
{
    RecordListModel model;
    yq_test::ModelCheck check(&model);
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(2, model.columnCount());
    model.setRecords({record("Gate", at(10), at(11)), record("Yard", at(12), at(13))});
    ASSERT_EQ(2, model.rowCount());
    const QModelIndex box = model.index(1, 0);
    EXPECT_EQ(&(*model.records())[1], box.internalPointer());
    EXPECT_EQ(Qt::Unchecked, box.data(Qt::CheckStateRole).toInt());
    EXPECT_TRUE(model.setData(box, Qt::Unchecked, Qt::CheckStateRole)) << "inverts whatever value comes";
    EXPECT_EQ(Qt::Checked, box.data(Qt::CheckStateRole).toInt());
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(box, true, Qt::EditRole));
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 2).isValid());
    EXPECT_EQ(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled, model.flags(box));
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled, model.flags(model.index(0, 1)));
    EXPECT_FALSE(model.index(0, 1).data(Qt::DisplayRole).isValid());
    model.setRecords({});
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(0, check.failures());
}

TEST_F(RecordList, TheCheckBoxTogglesTheListsOwnCopy)
{
    std::vector<QdRecordElementParam> given = {record("Gate", at(10), at(11))};
    m_list.updateRecordList(given);
    const QRect box = table()->visualRect(table()->model()->index(0, 0));
    auto clickBox = [&] {
        const QPoint centre = box.center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    clickBox();
    EXPECT_TRUE((*m_list.recordList())[0].checked);
    EXPECT_FALSE(given[0].checked) << "the caller's records stay as they were";
    clickBox();
    EXPECT_FALSE((*m_list.recordList())[0].checked) << "twice is unchecked";
    clickBox();
    // A new list replaces the flags with those of the records given.
    m_list.updateRecordList(given);
    EXPECT_FALSE((*m_list.recordList())[0].checked);

    QSignalSpy hidden(&m_list, &NvrRecordList::hideBtnClicked);
    m_list.findChild<QPushButton*>("hideBtn")->click();
    EXPECT_EQ(1, hidden.count());
}

TEST_F(RecordList, ACardShowsNameLengthAndTimesOnThreeLinesOfItsSixtyPixels)
{
    EXPECT_EQ(70, table()->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(25, table()->columnWidth(0));
    EXPECT_EQ(235, table()->columnWidth(1));
    EXPECT_EQ(QRect(2, 2, 226, 61), NvrRecordDelegate::cardRect(QRect(0, 0, 235, 70)));

    m_list.updateRecordList({record("Gate", at(10), at(10, 5, 30))});
    const QStringList items = paintedItems(table()->viewport());
    EXPECT_TRUE(items.contains("Gate  (330 SEC)")) << items.join('|').toStdString();
    EXPECT_TRUE(items.contains("2024/01/02 10:00:00"));
    EXPECT_TRUE(items.contains("2024/01/02 10:05:30"));

    // The card's fill runs from 3 to 62 below the row's top: 60 pixels.
    const QImage image = paintTable();
    const int x = 28; // the card's first column, clear of texts and pictures
    EXPECT_EQ(kBorder.rgb(), image.pixel(x, 2));
    for (int y = 3; y <= 62; ++y)
        EXPECT_EQ(kBk.rgb(), image.pixel(x, y)) << y;
    EXPECT_EQ(kBorder.rgb(), image.pixel(x, 63));
    EXPECT_EQ(kBorder.rgb(), image.pixel(140, 65)) << "the shadow";
}

TEST_F(RecordList, ASelectedRowPaintsItsCardInTheSelectedColoursAndItsBoxPlain)
{
    m_list.updateRecordList({record("Gate", at(10), at(11)), record("Yard", at(12), at(13))});
    const QRect firstLine(25 + 2 + 21, 3, 150, 17);
    const QRect secondCardLine = firstLine.translated(0, 70);
    QImage image = paintTable();
    EXPECT_EQ(kBk.rgb(), image.pixel(240, 40));
    EXPECT_GT(pixelsOf(image, firstLine, kText), 0);
    EXPECT_EQ(0, pixelsOf(image, firstLine, kSelectedText));

    table()->selectRow(0);
    image = paintTable();
    EXPECT_EQ(kSelectedBk.rgb(), image.pixel(240, 40));
    EXPECT_GT(pixelsOf(image, firstLine, kSelectedText), 0);
    EXPECT_EQ(0, pixelsOf(image, firstLine, kText));
    EXPECT_EQ(kBk.rgb(), image.pixel(240, 110)) << "the other row keeps its look";
    EXPECT_GT(pixelsOf(image, secondCardLine, kText), 0);
    EXPECT_EQ(0, pixelsOf(image, QRect(0, 0, 25, 70), kSelectedBk)) << "the box column has no selection";
}

TEST_F(RecordList, NamesAreReadWithinTheirFieldAndBadBytesStayBounded)
{
    QdRecordElementParam unterminated = record("", at(10), at(9));
    std::memset(unterminated.name, 'N', sizeof(unterminated.name));
    QdRecordElementParam invalid = record("\xff\xfe" "ab", at(10), at(11));
    m_list.updateRecordList({unterminated, invalid});
    const QStringList items = paintedItems(table()->viewport());
    EXPECT_TRUE(items.contains(QString(64, 'N') + "  (-3600 SEC)")) << items.join('|').toStdString();
    bool bounded = false;
    for (const QString& item : items)
        bounded = bounded || (item.endsWith("ab  (3600 SEC)") && item.size() <= 20);
    EXPECT_TRUE(bounded) << items.join('|').toStdString();
}
