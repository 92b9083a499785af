// The view setup page's Save and its question on leaving, over a scratch
// database of the test server: Save stays while the database refuses and
// goes once the work is written; leaving with unsaved work asks once, "Ok"
// writes it, "Cancel" throws it away and reloads the views.
#include "PageDriver.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <DialogAnswerer.h>
#include <PlayView.h>

#include <sharedata/CSystemInfo.h>

using setup_test::PageDriver;
using setup_test::SetupWorld;
using setup_test::recordInt;

namespace {

class PageSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        connectDatabase();
        world = std::make_unique<SetupWorld>(std::vector<setup_test::ViewSpec>{
            setup_test::setupView("v-1", QD_LAYOUT_2X2, 30, 0, 2),
            setup_test::setupView("v-2", QD_LAYOUT_1X1, 10, 0, 0)});
        page = std::make_unique<PageDriver>(*world);
        dialogs = std::make_unique<DialogAnswerer>();
        dialogs->always([this](const AskedDialog& box) {
            ++asked;
            title = box.title;
            text = box.text;
            buttons << box.buttons;
            return box.buttons.contains(answer) ? DialogAnswer::press(answer) : DialogAnswer::cancel();
        });
    }
    void TearDown() override
    {
        page.reset();
        dialogs.reset();
        world.reset();
        CSystemInfo::ReleaseInstence();
    }

    // As the client connects, then as the world's user, an Operator, with his
    // own account: the page writes what an Operator may write.
    void connectDatabase()
    {
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        ASSERT_TRUE(testing_support::logInAsStoredUser(m_db, "user-1", "operator", QD_USER_OPERATOR, "own views"));
    }
    std::string column(const std::string& column, const std::string& view)
    {
        return m_db.scalar("select " + column + " as v from viewinfo where ViewGuid = '" + view + "'", "v");
    }
    // The carousel of v-1 switched on at 45 s.
    void editFirstView()
    {
        page->clickView("v-1");
        page->checkBox->setChecked(true);
        page->spinBox->setValue(45);
        ASSERT_TRUE(page->saveShown());
    }

    std::unique_ptr<DialogAnswerer> dialogs;
    std::unique_ptr<SetupWorld> world;
    std::unique_ptr<PageDriver> page;
    int asked = 0;
    QString answer;
    QString title;
    QString text;
    QStringList buttons;

private:
    testing_support::ScratchDatabase m_db;
};

} // namespace

TEST_F(PageSave, SaveStaysWhileTheDatabaseRefusesAndGoesOnceTheWorkIsWritten)
{
    editFirstView();
    CSystemInfo::ReleaseInstence(); // every write refused
    QTest::mouseClick(page->page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(page->saveShown()) << "the user may try again";
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
    EXPECT_EQ(Qt::ArrowCursor, page->page->cursor().shape());

    connectDatabase();
    QTest::mouseClick(page->page->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(page->saveShown());
    EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
    EXPECT_EQ("45", column("ShowTime", "v-1"));
    EXPECT_EQ("1", column("EnableCarousel", "v-1"));
    EXPECT_EQ("10", column("ShowTime", "v-2"));
    EXPECT_EQ(1, recordInt(world->viewNode("v-1"), 184)) << "the client's own view tree has it too";

    page->page->unInit(nullptr);
    EXPECT_EQ(0, asked) << "nothing left to save";
}

class PageLeave : public PageSave, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageLeave, WithUnsavedWorkAsksOnceOkWritesItCancelReloadsTheViews)
{
    {
        answer = QString::fromLatin1(GetParam());
        editFirstView();
        CTreeNodeInfo* before = page->view("v-1");

        page->page->unInit(nullptr);
        EXPECT_EQ(1, asked);
        EXPECT_EQ(QStringLiteral("Question"), title);
        EXPECT_EQ(QStringLiteral("View data has been changed,do you want to save to database?"), text);
        EXPECT_EQ((QStringList{"Ok", "Cancel"}), buttons);
        EXPECT_EQ(nullptr, page->page->playView()->viewNode()) << "the live view was torn down";
        EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
        EXPECT_TRUE(page->saveShown()) << "leaving does not touch Save";

        if (answer == "Ok") {
            EXPECT_EQ("45", column("ShowTime", "v-1"));
            EXPECT_EQ("1", column("EnableCarousel", "v-1"));
            EXPECT_EQ(before, page->view("v-1")) << "the working copy stays";
        } else {
            EXPECT_EQ("", column("ShowTime", "v-1")) << "nothing written";
            EXPECT_EQ(0, recordInt(page->view("v-1"), 184)) << "the working copy came back from the client's tree";
            EXPECT_EQ(30, recordInt(page->view("v-1"), 180));
            EXPECT_EQ(0, recordInt(world->viewNode("v-1"), 184));
            // The panels held nodes of the copy thrown away.
            EXPECT_EQ(nullptr, page->shownView());
            EXPECT_FALSE(page->propertyBarShown());
            page->spinBox->setValue(12);
            EXPECT_FALSE(yqViewGroupListModel()->isDataChanged());
            // The same view clicked again is announced again.
            world->sent.clear();
            page->clickView("v-1");
            EXPECT_EQ(page->view("v-1"), page->shownView());
        }

        page->page->unInit(nullptr);
        EXPECT_EQ(1, asked) << "asked once";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PageLeave, ::testing::Values("Ok", "Cancel"));
