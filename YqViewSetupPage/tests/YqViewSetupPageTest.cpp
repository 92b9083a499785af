// The view setup page offscreen: a clicked view shows its carousel settings
// without marking a change, the check box and spin box write the view's
// record and show Save, and the selected cell's panel comes and goes with
// the views.
#include "PageDriver.h"

#include <LayoutItem.h>
#include <PlayView.h>

#include <QAction>
#include <QLabel>
#include <QPointer>

using setup_test::PageDriver;
using setup_test::SetupWorld;
using setup_test::recordInt;

namespace {

// Byte offsets of two neighbouring int32 values in the view record, for recordInt(). Reading the
// record directly shows what is stored, which can differ from what the boxes display.
const size_t kCarouselTime = 180;
const size_t kCarouselFlag = 184;

// v-1 has its carousel off and a camera in each of its four cells. v-2 has it on with a time of
// 5000, above the spin box's range. v-3 has it on with a time of 7 and no camera.
std::vector<setup_test::ViewSpec> pageViews()
{
    using setup_test::setupView;
    return {setupView("v-1", QD_LAYOUT_2X2, 30, 0, 4), setupView("v-2", QD_LAYOUT_1X1, 5000, 1, 1),
            setupView("v-3", QD_LAYOUT_1X1, 7, 1, 0)};
}

// Carries out pending deleteLater() calls. They are asked for by event type because no event loop
// runs in these tests and processEvents() would leave them waiting.
void runDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Filling the boxes changes their values, and that must not be taken for an edit: v-2 would
// otherwise have its 5000 overwritten by the clamped 3600. Going back to v-1 checks that nothing
// of v-2 stays in the boxes.
TEST(ViewSetupPage, AClickedViewShowsItsCarouselSettingsAndMarksNothing)
{
    SetupWorld world(pageViews());
    PageDriver page(world);
    EXPECT_FALSE(page.propertyBarShown()) << "hidden until a view is clicked";
    EXPECT_FALSE(page.saveShown());

    struct Case {
        const char* view;
        bool checked;
        int shownTime;
        int storedTime;
    };
    // A stored time outside the box's range is shown clamped, kept as stored.
    const Case cases[] = {{"v-1", false, 30, 30}, {"v-2", true, 3600, 5000}, {"v-1", false, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        page.clickView(c.view);
        CTreeNodeInfo* node = page.view(c.view);
        EXPECT_TRUE(page.propertyBarShown());
        EXPECT_EQ(node, page.page->playView()->viewNode()) << "the live view opened it";
        EXPECT_EQ(node, page.shownView());
        EXPECT_EQ(c.checked, page.checkBox->isChecked());
        EXPECT_EQ(c.checked, page.spinBox->isEnabled());
        EXPECT_EQ(c.shownTime, page.spinBox->value());
        EXPECT_EQ(c.storedTime, recordInt(node, kCarouselTime));
        EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
        EXPECT_FALSE(page.saveShown());
    }
    // The loop ended on v-1, whose cells are 0 to 3, so cell 3 is the last one to be filled.
    // Filling cells is no edit either.
    ASSERT_NE(nullptr, page.page->playView()->item(3)->child()) << "the 2x2 view's cameras are in their cells";
    EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
}

TEST(ViewSetupPage, TheCheckBoxAndSpinBoxWriteTheShownViewsRecordAndShowSave)
{
    SetupWorld world(pageViews());
    PageDriver page(world);

    // Without a shown view the boxes change no record.
    page.checkBox->setChecked(true);
    page.spinBox->setValue(99);
    // Ends unchecked, so a stray write of this last state would turn the flags of v-2 and v-3 from
    // 1 to 0.
    page.checkBox->setChecked(false);
    for (const char* guid : {"v-1", "v-2", "v-3"}) {
        // The std::string makes this a comparison of text and not of pointers. The expected flags
        // are those pageViews() gives: 0 for v-1, 1 for the others.
        EXPECT_EQ(guid == std::string("v-1") ? 0 : 1, recordInt(page.view(guid), kCarouselFlag)) << guid;
        EXPECT_NE(99, recordInt(page.view(guid), kCarouselTime)) << guid;
    }
    EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
    EXPECT_FALSE(page.saveShown());

    page.clickView("v-1");
    CTreeNodeInfo* v1 = page.view("v-1");
    page.checkBox->setChecked(true);
    EXPECT_EQ(1, recordInt(v1, kCarouselFlag));
    EXPECT_TRUE(page.spinBox->isEnabled());
    EXPECT_TRUE(page.saveShown());
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());

    page.spinBox->setValue(45);
    EXPECT_EQ(45, recordInt(v1, kCarouselTime));
    // Switching the carousel off disables the spin box but keeps the time, so 45 is still there
    // when it is switched on again.
    page.checkBox->setChecked(false);
    EXPECT_EQ(0, recordInt(v1, kCarouselFlag));
    EXPECT_FALSE(page.spinBox->isEnabled());
    EXPECT_EQ(45, recordInt(v1, kCarouselTime));

    // The other views are untouched, and showing one again is no edit.
    EXPECT_EQ(5000, recordInt(page.view("v-2"), kCarouselTime));
    page.clickView("v-2");
    EXPECT_EQ(5000, recordInt(page.view("v-2"), kCarouselTime));
    EXPECT_EQ(1, recordInt(page.view("v-2"), kCarouselFlag));
    EXPECT_EQ(45, recordInt(v1, kCarouselTime));
}

// A panel handed over belongs to the property bar's item part, which drops it at once and leaves
// the deletion to the event loop. The test goes through three ways to lose it: another view
// clicked, a null panel, and the shown view deleted.
TEST(ViewSetupPage, TheSelectedCellsPanelShowsUntilAnotherViewIsClickedOrTheViewDeleted)
{
    SetupWorld world(pageViews());
    PageDriver page(world);
    page.clickView("v-1");

    // A click on a cell in view editing hands its panel over.
    PlayView* live = page.page->playView();
    LayoutItem* cell = live->item(1);
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(cell->width() / 2, cell->height() / 2));
    ASSERT_NE(nullptr, page.cellPanel());
    // A QPointer turns null when its widget is destroyed, so it can tell a panel merely removed
    // from one deleted.
    QPointer<QWidget> first = page.cellPanel();
    EXPECT_TRUE(page.page->propertyBar()->itemProperty()->isAncestorOf(first));

    page.clickView("v-2");
    EXPECT_EQ(nullptr, page.cellPanel());
    EXPECT_FALSE(first.isNull()) << "deleted by the event loop, not at once";
    runDeletes();
    EXPECT_TRUE(first.isNull());

    auto* label = new QLabel(QStringLiteral("panel"));
    QPointer<QWidget> second = label;
    // The notification reaches the page's setNotify() within this call, so the result can be
    // checked on the next line.
    page.page->notify(YQ::NotifyPropertyPanel, label);
    EXPECT_EQ(label, page.cellPanel());
    page.page->notify(YQ::NotifyPropertyPanel, nullptr);
    EXPECT_EQ(nullptr, page.cellPanel()) << "a null panel clears";
    runDeletes();
    EXPECT_TRUE(second.isNull());

    auto* third = new QLabel(QStringLiteral("panel"));
    QPointer<QWidget> thirdGuard = third;
    page.page->notify(YQ::NotifyPropertyPanel, third);
    // The delete action works on the list's current row; v-2 is also the view open in the live
    // view since the click above, so deleting it has to close both.
    page.viewsList->setCurrentIndex(page.viewRow("v-2"));
    page.page->leftBar()->findChild<QAction*>("deleteAction")->trigger();
    EXPECT_FALSE(page.propertyBarShown());
    EXPECT_EQ(nullptr, page.cellPanel());
    EXPECT_EQ(nullptr, page.shownView());
    EXPECT_EQ(nullptr, live->viewNode()) << "the deleted open view is closed";
    runDeletes();
    EXPECT_TRUE(thirdGuard.isNull());
}
