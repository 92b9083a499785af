// The carousel setting dialog's table model, its delegate and the dialog's
// buttons, over a client object filled through its test seam.
#include "ClientWorld.h"

#include "CarouselItemDelegate.h"
#include "CarouselItemModel.h"
#include "LoopPlayWndSettingDlg.h"

#include <VideoModel.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace yq_test;

namespace {

// Zeroes the record before writing it, since clearing it later would wipe the fields set here.
// What a test does not give, such as DisplayName and Guid, stays zero.
__tagQdCarouselItem entry(const std::string& channel, int index, int seconds = 10, int stream = 0)
{
    __tagQdCarouselItem item;
    qd::zeroFill(item);
    qd::writeText(item.ChannelGuid, channel);
    item.nIndex = index;
    item.ShowTime = seconds;
    item.VideoStreamType = stream;
    return item;
}

// Reduces the rows to their channel GUIDs in list order, so a case can state the expected order as
// one short vector.
std::vector<std::string> channels(CarouselItemModel& model)
{
    std::vector<std::string> out;
    for (const __tagQdCarouselItem& item : model.carouselItems())
        out.push_back(qd::readText(item.ChannelGuid));
    return out;
}

// The model tester's complaints, as warnings.
QStringList* g_complaints = nullptr;

// A Qt message handler is a plain function without a context argument, hence the list reached
// through g_complaints. With that pointer null the text is dropped. Debug and info messages are
// passed over, so unrelated chatter does not fail the test.
void collectComplaints(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_complaints != nullptr && type != QtDebugMsg && type != QtInfoMsg)
        g_complaints->append(text);
}

} // namespace

class CarouselModelTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the YqLogic instance is released while
    // m_world still exists.
    void TearDown() override { YqLogic::ReleaseInstance(); }

    ClientWorld m_world;
};

TEST_F(CarouselModelTest, TheModelTesterFindsNothingThroughEveryOperation)
{
    QStringList complaints;
    g_complaints = &complaints;
    // The handler is installed before the model exists and put back only after the inner block has
    // destroyed tester and model, so complaints raised during destruction count too. The tester is
    // declared after the model and therefore goes first.
    QtMessageHandler previous = qInstallMessageHandler(collectComplaints);
    {
        CarouselItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (int i = 1; i <= 4; ++i) {
            __tagQdCarouselItem item = entry("ch-" + std::to_string(i), model.nextIndex());
            model.add(item);
        }
        // From ch-1, ch-2, ch-3, ch-4 the first move gives ch-1, ch-3, ch-2, ch-4 and the second
        // ch-3, ch-1, ch-2, ch-4. The deletion then takes ch-1 out of the middle.
        model.up(2);
        model.down(0);
        model.del(1);
        model.setData(model.index(0, 1), 30);
        model.setData(model.index(0, 2), 1);
        // Replaces a list that still has rows, with order indexes 5 before 2, so the tester sees a
        // reset from filled to filled before clear empties the model.
        __tagQdCarouselItem given[2] = {entry("ch-9", 5), entry("ch-1", 2)};
        model.setCarouselItems(given, 2);
        model.clear();
    }
    qInstallMessageHandler(previous);
    g_complaints = nullptr;
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

TEST_F(CarouselModelTest, CellsHeadersAndFlags)
{
    CarouselItemModel model;
    // The two records differ in time and in stream type, 25 and 2 against 40 and 1, so a mixed-up
    // row or column shows in the checks below.
    __tagQdCarouselItem known = entry("ch-2", 0, 25, 2);
    qd::writeText(known.DisplayName, "stored name");
    __tagQdCarouselItem gone = entry("ch-gone", 1, 40, 1);
    qd::writeText(gone.DisplayName, "was here");
    model.add(known);
    model.add(gone);
    EXPECT_EQ("Cam 2", model.index(0, 0).data().toString()) << "the channel's present name";
    EXPECT_FALSE(model.index(1, 0).data().isValid()) << "no channel, no name: not the stored one";
    EXPECT_EQ(40, model.index(1, 1).data().toInt());
    EXPECT_EQ(1, model.index(1, 2).data().toInt());
    EXPECT_EQ(25, model.index(0, 1).data().toInt());
    EXPECT_EQ(2, model.index(0, 2).data().toInt());
    EXPECT_EQ(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), model.index(0, 1).data(Qt::TextAlignmentRole));
    EXPECT_FALSE(model.index(0, 1).data(Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());

    const QStringList names{"Name", "Time", "Bit stream"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(names[c], model.headerData(c, Qt::Horizontal).toString());
    // Row headers count from one: section 1 reads 2, with a space on either side.
    EXPECT_EQ(" 2 ", model.headerData(1, Qt::Vertical).toString());
    EXPECT_EQ(static_cast<int>(Qt::AlignCenter), model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole));

    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "x")) << "the name is never written";
    // The role decides: the same value for the same cell is refused under DisplayRole and stored
    // when no role is named.
    EXPECT_FALSE(model.setData(model.index(0, 1), 99, Qt::DisplayRole));
    EXPECT_TRUE(model.setData(model.index(0, 1), 99));
    EXPECT_EQ(99, model.carouselItems()[0].ShowTime);
    EXPECT_EQ("stored name", qd::readText(model.carouselItems()[0].DisplayName));
}

TEST_F(CarouselModelTest, AddDeleteAndMovesKeepTheOrderWithoutRenumbering)
{
    // Each case loads start into a fresh model, runs op on it, then compares the channels and
    // their order indexes separately. Comparing both tells a moved row from a renumbered one.
    struct Case {
        const char* name;
        std::vector<__tagQdCarouselItem> start;
        std::function<void(CarouselItemModel&)> op;
        std::vector<std::string> order;
        std::vector<int> indexes;
    };
    const std::vector<__tagQdCarouselItem> abc{entry("a", 0), entry("b", 1), entry("c", 2)};
    // After "b" was deleted from a, b, c: the indexes have a gap.
    const std::vector<__tagQdCarouselItem> gap{entry("a", 0), entry("c", 2)};
    // With equal indexes, exchanging the two numbers and sorting again would leave a, b, c as it
    // was. This list shows that a move exchanges the rows themselves.
    const std::vector<__tagQdCarouselItem> tie{entry("a", 1), entry("b", 1), entry("c", 1)};
    // An order index belongs to the place, not to the channel. Moving c up in a 0, b 1, c 2 gives
    // a 0, c 1, b 2, and across the gap c takes 0 while a takes 2. So the index list stays the
    // same through every move, and only a deletion or an addition alters it.
    const std::vector<Case> cases{
        {"up", abc, [](CarouselItemModel& m) { m.up(2); }, {"a", "c", "b"}, {0, 1, 2}},
        {"down", abc, [](CarouselItemModel& m) { m.down(0); }, {"b", "a", "c"}, {0, 1, 2}},
        {"up on the first row", abc, [](CarouselItemModel& m) { m.up(0); }, {"a", "b", "c"}, {0, 1, 2}},
        {"down on the last row", abc, [](CarouselItemModel& m) { m.down(2); }, {"a", "b", "c"}, {0, 1, 2}},
        {"rows outside", abc, [](CarouselItemModel& m) { m.up(7); m.down(-1); m.del(3); m.del(-1); },
         {"a", "b", "c"}, {0, 1, 2}},
        {"delete keeps the others' indexes", abc, [](CarouselItemModel& m) { m.del(1); }, {"a", "c"}, {0, 2}},
        {"up across a gap", gap, [](CarouselItemModel& m) { m.up(1); }, {"c", "a"}, {0, 2}},
        {"down among equal indexes", tie, [](CarouselItemModel& m) { m.down(0); }, {"b", "a", "c"}, {1, 1, 1}},
        {"an entry added after a gap goes last", gap,
         [](CarouselItemModel& m) {
             // The next index follows the highest one, not the row count: after 0 and 2 it is 3.
             // The count would give 2 and tie with c.
             __tagQdCarouselItem d = entry("d", m.nextIndex());
             m.add(d);
         },
         {"a", "c", "d"}, {0, 2, 3}},
        {"a channel already there is not added", abc,
         [](CarouselItemModel& m) {
             // Differs from the b already listed in index, time and stream type. Had the addition
             // overwritten the old entry's index, a 9 would turn up among the indexes.
             __tagQdCarouselItem again = entry("b", 9, 300, 2);
             m.add(again);
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"a list given is taken unsorted", {},
         [&](CarouselItemModel& m) { m.setCarouselItems({entry("z", 5), entry("y", 1)}); }, {"z", "y"}, {5, 1}},
        {"null or empty lists change nothing", abc,
         [](CarouselItemModel& m) {
             // Each of the two calls has just one unusable argument, a null array or a zero count,
             // so each condition is tested by itself.
             __tagQdCarouselItem one = entry("q", 0);
             m.setCarouselItems(nullptr, 3);
             m.setCarouselItems(&one, 0);
         },
         {"a", "b", "c"}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        CarouselItemModel model;
        model.setCarouselItems(c.start);
        c.op(model);
        EXPECT_EQ(c.order, channels(model)) << c.name;
        std::vector<int> indexes;
        for (const __tagQdCarouselItem& item : model.carouselItems())
            indexes.push_back(item.nIndex);
        EXPECT_EQ(c.indexes, indexes) << c.name;
    }

    // An order index at the top of the range gives no overflow.
    CarouselItemModel top;
    // One more than INT_MAX would be signed overflow, which is undefined in C++. The index stays
    // at the top instead, at the price that a further entry would share it.
    top.setCarouselItems({entry("a", INT_MAX)});
    EXPECT_EQ(INT_MAX, top.nextIndex());
}

TEST_F(CarouselModelTest, RandomSequencesKeepOneEntryPerChannelSortedAndNeverRenumbered)
{
    // Fixed seeds make a failing run repeatable: the seed and step in the message are enough to
    // reach the same state again.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 random(seed);
        CarouselItemModel model;
        for (int step = 0; step < 3000; ++step) {
            const std::vector<__tagQdCarouselItem> before = model.carouselItems();
            const int rows = model.rowCount();
            // Ranges from -2 to 9, so the operations also get rows before the first and, while the
            // list is short, rows past its end.
            const int row = static_cast<int>(random() % 12) - 2;
            // Of ten values four add, two delete, one each moves up, moves down and sets a cell.
            // The last clears in only one of twenty cases, about once in 200 steps, which leaves
            // the list time to grow between clears.
            const int op = static_cast<int>(random() % 10);
            if (op <= 3) {
                // Only sixteen GUIDs are possible, so additions soon meet channels already listed
                // and the one-entry-per-channel rule is really put to use.
                __tagQdCarouselItem item = entry("ch-" + std::to_string(random() % 16), model.nextIndex());
                model.add(item);
            } else if (op <= 5) {
                model.del(row);
            } else if (op == 6) {
                model.up(row);
            } else if (op == 7) {
                model.down(row);
            } else if (op == 8) {
                // Picks the time or stream column with any int, negative ones included, and the
                // row may not exist. Neither may disturb the order or the indexes.
                model.setData(model.index(row, 1 + static_cast<int>(random() % 2)), static_cast<int>(random()));
            } else if (random() % 20 == 0) {
                model.clear();
            }
            const auto& after = model.carouselItems();
            // Order can be demanded here because entries come in with nextIndex. setCarouselItems,
            // which keeps a given list unsorted, is left out of the operations for that reason.
            ASSERT_TRUE(std::is_sorted(after.begin(), after.end(), sortByIndex)) << seed << " step " << step;
            std::set<std::string> seen;
            for (const __tagQdCarouselItem& item : after)
                ASSERT_TRUE(seen.insert(qd::readText(item.ChannelGuid)).second) << seed << " step " << step;
            // Every entry that stays keeps its order index.
            std::map<std::string, int> was;
            for (const __tagQdCarouselItem& item : before)
                was[qd::readText(item.ChannelGuid)] = item.nIndex;
            // A move hands two channels each other's index, so comparing by channel would fail on
            // a correct move. For moves the whole collection of numbers must stay the same;
            // multisets are used so that repeated indexes would count too. For the other
            // operations each channel is compared with its own former index, and one just added
            // has none and is passed over.
            std::multiset<int> beforeIndexes, afterIndexes;
            for (const __tagQdCarouselItem& item : before)
                beforeIndexes.insert(item.nIndex);
            for (const __tagQdCarouselItem& item : after)
                afterIndexes.insert(item.nIndex);
            if (op == 6 || op == 7) {
                ASSERT_EQ(beforeIndexes, afterIndexes) << "a move only exchanges places: " << seed << " " << step;
            } else {
                for (const __tagQdCarouselItem& item : after) {
                    const auto found = was.find(qd::readText(item.ChannelGuid));
                    if (found != was.end())
                        ASSERT_EQ(found->second, item.nIndex) << seed << " step " << step;
                }
            }
            if (op <= 3 && model.rowCount() > rows)
                ASSERT_EQ(model.carouselItems().back().ChannelGuid, std::string(after.back().ChannelGuid));
        }
    }
}

TEST_F(CarouselModelTest, TheDelegatesEditorsRangesAndTexts)
{
    CarouselItemModel model;
    __tagQdCarouselItem item = entry("ch-1", 0, 10, 1);
    model.add(item);
    CarouselItemDelegate delegate;
    // Declared before the editors, so it is destroyed after them. An editor that is its child
    // leaves it when deleted, and nothing is deleted twice.
    QWidget parent;
    QStyleOptionViewItem option;

    EXPECT_EQ(nullptr, delegate.createEditor(&parent, option, model.index(0, 0)));
    std::unique_ptr<QWidget> timeEditor(delegate.createEditor(&parent, option, model.index(0, 1)));
    auto* spin = qobject_cast<QSpinBox*>(timeEditor.get());
    ASSERT_NE(nullptr, spin);
    EXPECT_EQ(10, spin->minimum());
    EXPECT_EQ(3600, spin->maximum());
    delegate.setEditorData(spin, model.index(0, 1));
    EXPECT_EQ(10, spin->value());
    // The spin box itself limits 5000 to its maximum, so the value that setModelData takes over is
    // 3600.
    spin->setValue(5000);
    delegate.setModelData(spin, &model, model.index(0, 1));
    EXPECT_EQ(3600, model.carouselItems()[0].ShowTime);

    std::unique_ptr<QWidget> streamEditor(delegate.createEditor(&parent, option, model.index(0, 2)));
    auto* combo = qobject_cast<QComboBox*>(streamEditor.get());
    ASSERT_NE(nullptr, combo);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(3, combo->count());
    delegate.setEditorData(combo, model.index(0, 2));
    EXPECT_EQ(1, combo->currentIndex());
    // The position in the combo box is the stream type: choosing entry 2 stores 2, and type 1
    // above selected entry 1.
    combo->setCurrentIndex(2);
    delegate.setModelData(combo, &model, model.index(0, 2));
    EXPECT_EQ(2, model.carouselItems()[0].VideoStreamType);

    // Finishing the spin box commits and closes it.
    int commits = 0, closes = 0;
    // The comparison adds 1 only when the signal names this spin box, so a signal for another
    // editor would not count.
    QObject::connect(&delegate, &QAbstractItemDelegate::commitData, [&](QWidget* w) { commits += w == spin; });
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, [&](QWidget* w) { closes += w == spin; });
    emit spin->editingFinished();
    EXPECT_EQ(1, commits);
    EXPECT_EQ(1, closes);

    struct Text {
        int value;
        const char* stream;
    };
    // 3 and -1 lie just outside the three names. QComboBox gives an empty text for a position it
    // does not have, so both sources must agree there as well.
    for (const Text& t : {Text{0, "Main stream"}, Text{1, "Sub stream"}, Text{2, "Third stream"}, Text{3, ""},
                          Text{-1, ""}}) {
        EXPECT_EQ(t.stream, CarouselItemDelegate::streamText(t.value)) << t.value;
        EXPECT_EQ(t.stream, combo->itemText(t.value)) << t.value;
    }
    EXPECT_EQ("10 second", CarouselItemDelegate::timeText(10));

    // The two columns draw their text over the whole cell; a stream type
    // without a name draws nothing.
    auto drawn = [&](int column) {
        QStyleOptionViewItem plain;
        plain.rect = QRect(0, 0, 120, 24);
        plain.state = QStyle::State_Enabled;
        QImage image(120, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, plain, model.index(0, column));
        painter.end();
        QImage blank(120, 24, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        return image != blank;
    };
    EXPECT_TRUE(drawn(1));
    EXPECT_TRUE(drawn(2));
    // Replaces type 1, which was drawn just before, so the blank cell that follows comes from the
    // value 7 alone.
    model.setData(model.index(0, 2), 7);
    EXPECT_FALSE(drawn(2)) << "no text for stream type 7";
}

TEST_F(CarouselModelTest, TheDialogAddsOnlyChannelsAndItsButtonsNeedACurrentRow)
{
    LoopPlayWndSettingDlg dlg;
    EXPECT_EQ(10, dlg.defaultTime()->value());
    EXPECT_EQ(10, dlg.defaultTime()->minimum());
    EXPECT_EQ(3600, dlg.defaultTime()->maximum());
    EXPECT_EQ("Main stream", dlg.defaultStream()->currentText());
    EXPECT_GE(dlg.minimumWidth(), 800);

    VideoModel* tree = yqVideoModel();
    const QModelIndex ch3 = tree->findByGUID("ch-3");
    ASSERT_TRUE(ch3.isValid());
    EXPECT_TRUE(dlg.cameraTree()->isExpanded(ch3.parent())) << "expanded at creation";
    // A device and a server add nothing.
    dlg.add(ch3.parent());
    dlg.add(ch3.parent().parent());
    dlg.add(QModelIndex());
    // Pressed before a camera has been made current in the tree; it must add nothing, like the
    // indexes passed directly above.
    dlg.onAddBtnClicked();
    EXPECT_EQ(0, dlg.model()->rowCount());

    dlg.defaultTime()->setValue(45);
    dlg.defaultStream()->setCurrentIndex(1);
    // The two ways to add are tried in turn: a double click on ch-3 with 45 seconds and the sub
    // stream, then the button for the current ch-1.
    emit dlg.cameraTree()->doubleClicked(ch3);
    dlg.cameraTree()->setCurrentIndex(tree->findByGUID("ch-1"));
    dlg.onAddBtnClicked();
    dlg.defaultTime()->setValue(60);
    // The default time is 60 by now, but ch-3 is already listed: the second addition is refused
    // and the entry keeps its 45 seconds, as checked below.
    dlg.add(ch3);
    ASSERT_EQ(2, dlg.model()->rowCount()) << "a channel once";
    const __tagQdCarouselItem& first = dlg.carouselItems()[0];
    EXPECT_EQ("ch-3", qd::readText(first.ChannelGuid));
    EXPECT_EQ("Cam 3", qd::readText(first.DisplayName));
    EXPECT_EQ(45, first.ShowTime);
    EXPECT_EQ(1, first.VideoStreamType);
    EXPECT_EQ(0, first.nIndex);
    EXPECT_EQ("", qd::readText(first.Guid));
    EXPECT_EQ(1, dlg.carouselItems()[1].nIndex);

    // No current row: nothing. Down on row 0 moves it and leaves no row.
    QTableView* list = dlg.selectedList();
    for (auto press : {&LoopPlayWndSettingDlg::onDeleteBtnClicked, &LoopPlayWndSettingDlg::onUpBtnClicked,
                       &LoopPlayWndSettingDlg::onDownBtnClicked})
        (dlg.*press)();
    EXPECT_EQ(2, dlg.model()->rowCount());
    EXPECT_EQ("ch-3", qd::readText(dlg.carouselItems()[0].ChannelGuid));
    list->setCurrentIndex(dlg.model()->index(0, 0));
    dlg.onDownBtnClicked();
    EXPECT_EQ("ch-1", qd::readText(dlg.carouselItems()[0].ChannelGuid));
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    dlg.onUpBtnClicked();
    EXPECT_EQ("ch-1", qd::readText(dlg.carouselItems()[0].ChannelGuid)) << "a second move needs a new row";
    // After the move the rows are ch-1, ch-3, so this deletes ch-3 and leaves one row for the
    // button that deletes all.
    list->setCurrentIndex(dlg.model()->index(1, 0));
    dlg.onDeleteBtnClicked();
    EXPECT_EQ(1, dlg.model()->rowCount());
    dlg.onDeleteAllBtnClicked();
    EXPECT_EQ(0, dlg.model()->rowCount());

    // A name that fills its field without an end is cut to 63 bytes at a
    // character boundary.
    CTreeNodeInfo* node = static_cast<CTreeNodeInfo*>(ch3.internalPointer());
    // 62 letters and a two-byte UTF-8 character make 64 bytes, with no room for a terminator. A
    // plain cut at 63 would keep half of the last character, so it is dropped whole and 62 letters
    // remain.
    const std::string full = std::string(62, 'x') + "\xC3\xA9";
    std::memcpy(node->GetChannelParam()->name, full.data(), sizeof(node->GetChannelParam()->name));
    dlg.add(ch3);
    EXPECT_EQ(std::string(62, 'x'), qd::readText(dlg.carouselItems()[0].DisplayName));
}
