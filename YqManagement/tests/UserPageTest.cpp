// The user management page over a scratch database, for a logged-in Super
// User, Administrator and Operator: the rows and buttons each gets, what
// the slots let him do to whom (checked again against the stored user),
// and deletion with its question, its answers and a refused write.
#include "UserWorld.h"

#include <YqUserMgrPage.h>

#include <QPushButton>
#include <QTableWidget>

#include <memory>

using user_test::Boxes;

namespace {

// Fixture whose tests log in and build the page through open() before they touch a widget. The raw
// pointers point into page, so after page.reset() they must not be used until the next open() has
// looked them up again.
class UserPage : public user_test::UserWorld {
protected:
    void open(const std::string& name)
    {
        logInAs(name);
        // The assertions in logInAs() only leave that function, so a failed login has to be
        // noticed here; otherwise the page would be built for the wrong user.
        if (HasFatalFailure())
            return;
        // The page comes after the login because its rows and buttons depend on the logged-in
        // user. Assigning builds the new page before an old one is deleted, so tests that open
        // twice reset page first.
        page = std::make_unique<YqUserMgrPage>();
        page->resize(900, 600);
        page->show();
        table = page->findChild<QTableWidget*>("userTable");
        add = page->findChild<QPushButton*>("btnAddUser");
        edit = page->findChild<QPushButton*>("btnEditUser");
        remove = page->findChild<QPushButton*>("btnDeleteUser");
        ASSERT_TRUE(table && add && edit && remove);
    }

    // Each row is its first three cells joined by single blanks. A type without a name leaves its
    // cell empty, which gives "5 odd " with a trailing blank.
    std::vector<std::string> rows()
    {
        std::vector<std::string> shown;
        for (int row = 0; row < table->rowCount(); ++row) {
            shown.push_back(table->item(row, 0)->text().toStdString() + " " + table->item(row, 1)->text().toStdString() +
                            " " + table->item(row, 2)->text().toStdString());
        }
        return shown;
    }
    int rowOf(const QString& name)
    {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 1)->text() == name)
                return row;
        }
        return -1;
    }
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the table itself. A missing name fails here, before item() would be called with row -1.
    void clickRow(const QString& name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, 1)).center());
    }

    std::unique_ptr<YqUserMgrPage> page;
    QTableWidget* table = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
};

} // namespace

TEST_F(UserPage, EachTypeSeesAndMayDeleteItsOwnShareOfTheUsers)
{
    // The user himself is missing from his own deletable list though he is in his rows, as with
    // boss, who gets three rows but may delete only op1 and op2. For odd there are no rows, so the
    // row loop below does not run, yet Add is enabled.
    const struct {
        const char* user;
        std::vector<std::string> rows;
        bool addEnabled;
        std::vector<std::string> deletable;
    } cases[] = {
        {"root",
         {"1 root Super User", "2 boss Administrator", "3 op1 Operator", "4 boss2 Administrator", "5 odd ",
          "6 op2 Operator"},
         true,
         {"boss", "op1", "boss2", "odd", "op2"}},
        {"boss", {"1 boss Administrator", "2 op1 Operator", "3 op2 Operator"}, true, {"op1", "op2"}},
        {"op1", {"1 op1 Operator"}, false, {}},
        {"odd", {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        open(c.user);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(c.rows, rows());
        EXPECT_EQ(c.addEnabled, add->isEnabled());
        EXPECT_FALSE(edit->isEnabled() || remove->isEnabled()) << "nothing until a row is clicked";
        std::vector<std::string> deletable;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString name = table->item(row, 1)->text();
            clickRow(name);
            EXPECT_TRUE(edit->isEnabled()) << name.toStdString();
            if (remove->isEnabled())
                deletable.push_back(name.toStdString());
            // The first cell of a row carries the user's Guid and type as item data. Both are
            // compared with the stored record as text, since sql() returns strings.
            const std::string where = " FROM userinfo WHERE UserName = '" + name.toStdString() + "'";
            EXPECT_EQ(table->item(row, 0)->data(YqUserMgrPage::kGuidRole).toString().toStdString(),
                      sql("SELECT Guid AS v" + where));
            EXPECT_EQ(std::to_string(table->item(row, 0)->data(YqUserMgrPage::kTypeRole).toInt()),
                      sql("SELECT Type AS v" + where));
        }
        EXPECT_EQ(c.deletable, deletable);
        // Ends this user's page before the next case logs in as somebody else.
        page.reset();
    }
}

TEST_F(UserPage, DeleteAsksThenRemovesTheUserHisRightsAndHisPrivateViewGroup)
{
    open("root");
    Boxes boxes;
    clickRow("op1");
    boxes.answerNext("No");
    remove->click();
    // The counts and the button states below are taken after "No", so they show that the question
    // alone has removed nothing.
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_EQ("Wardex", boxes.titles[0]);
    EXPECT_EQ("Delete the selected user?", boxes.texts[0]);
    EXPECT_EQ((QStringList{"Yes", "No"}), boxes.buttons[0]);
    EXPECT_EQ("1", count("userinfo", "Guid = 'U-OP1'"));
    EXPECT_TRUE(edit->isEnabled() && remove->isEnabled()) << "No changes nothing";

    boxes.answerNext("Yes");
    remove->click();
    EXPECT_EQ("0", count("userinfo", "Guid = 'U-OP1'"));
    // The seed gave op1 one rights row, three camera rows (one for a channel that is gone) and two
    // view groups, so these zero counts are real removals and not tables that were empty before.
    EXPECT_EQ("0", count("userrights", "User_Guid = 'U-OP1'"));
    EXPECT_EQ("0", count("usercameras", "User_Guid = 'U-OP1'"));
    EXPECT_EQ("0", count("viewgroupinfo", "Guid = 'VG-OP1-PRIVATE'"));
    EXPECT_EQ("0", count("groupinfo", "ViewGroupInfoGuid = 'VG-OP1-PRIVATE'"));
    EXPECT_EQ("1", count("viewgroupinfo", "Guid = 'VG-OP1-SHARED'")) << "a shared view group is everybody's";
    // op1 and boss both had a row for C-G1. The two rows of boss must survive, which shows that
    // the removal goes by user and not by camera.
    EXPECT_EQ("2", count("usercameras", "User_Guid = 'U-BOSS' AND Camera_Guid IN ('C-G1', 'C-G2')"));
    EXPECT_EQ(-1, rowOf("op1"));
    EXPECT_EQ(5, table->rowCount());
    // Six users were listed; without op1 the rows close up, so boss2 moves from index 4 to 3.
    EXPECT_EQ("3 boss2 Administrator", rows()[2]) << "the index counts the rows shown";
    EXPECT_FALSE(edit->isEnabled() || remove->isEnabled());
}

TEST_F(UserPage, ARefusedDeleteLeavesEverythingAndSaysSo)
{
    open("boss");
    // The trigger blocks only the delete from userinfo, while deletes from the other tables would
    // still go through. That is what makes the comparison of all the tables below meaningful.
    refuse("userinfo", "DELETE");
    const auto before = userTables();
    Boxes boxes;
    clickRow("op2");
    // No answer is queued, so Boxes presses the first button of the question, "Yes", and then the
    // only button of the failure message.
    remove->click();
    ASSERT_EQ(2, boxes.texts.size());
    EXPECT_EQ("Remove user failed!", boxes.texts[1]);
    EXPECT_EQ((QStringList{"OK"}), boxes.buttons[1]);
    // The maps hold row counts. op2 was seeded with a user row and a rights row only, so those two
    // counts are the ones a half-done delete would change.
    EXPECT_EQ(before, userTables());
    EXPECT_NE(-1, rowOf("op2"));
    EXPECT_FALSE(edit->isEnabled() || remove->isEnabled()) << "the table was read again";
}

TEST_F(UserPage, EditAndDeleteCheckTheStoredUserAgain)
{
    open("boss");
    Boxes boxes;
    // Made Administrators behind the page's back.
    exec("UPDATE userinfo SET Type = 2 WHERE Guid = 'U-OP1'");
    // The page was filled before the update, so it still lists op1 as an Operator and Delete can
    // be clicked. Only a fresh look at the stored type can stop it.
    clickRow("op1");
    remove->click();
    ASSERT_EQ(1, boxes.texts.size()) << "no question";
    EXPECT_EQ("You may not change this user!", boxes.texts[0]);
    EXPECT_EQ("1", count("userinfo", "Guid = 'U-OP1'"));
    // boss is not shown other Administrators, so op1 drops out once the table is read again.
    EXPECT_EQ(-1, rowOf("op1")) << "the table shows what the database holds";

    exec("UPDATE userinfo SET Type = 2 WHERE Guid = 'U-OP2'");
    clickRow("op2");
    edit->click();
    // boxes keeps collecting through the whole test, so this is the refusal after the one for op1
    // and its text is at index 1.
    ASSERT_EQ(2, boxes.texts.size()) << "no dialog";
    EXPECT_EQ("You may not change this user!", boxes.texts[1]);

    // op2 has to be an Operator again for the new page to list him. He is deleted only after that
    // page is open, so the click lands on a row whose record is gone.
    exec("UPDATE userinfo SET Type = 5 WHERE Guid = 'U-OP2'");
    page.reset();
    open("boss");
    exec("DELETE FROM userinfo WHERE Guid = 'U-OP2'");
    clickRow("op2");
    edit->click();
    ASSERT_EQ(3, boxes.texts.size());
    EXPECT_EQ("The user does not exist!", boxes.texts[2]);
    // op2 is deleted, and op1 was never set back from type 2, so boss is left with his own row.
    EXPECT_EQ(std::vector<std::string>{"1 boss Administrator"}, rows());
}

// The storage account: listed to a Super User as a system account, which
// neither button touches, and which the database keeps as it is whatever
// the slots are asked.
TEST_F(UserPage, TheSystemAccountIsListedButNeitherEditedNorDeleted)
{
    exec("INSERT INTO userinfo (Guid, UserName, Type) VALUES ('U-SYS', 'hhyxkyccyf', 9)");
    open("root");
    const int row = rowOf("hhyxkyccyf");
    // Stops here if the account is not listed, because item() returns null for row -1 and the next
    // check reads its text.
    ASSERT_GE(row, 0);
    EXPECT_EQ("System Account", table->item(row, 2)->text().toStdString());
    clickRow("hhyxkyccyf");
    EXPECT_FALSE(edit->isEnabled() || remove->isEnabled());
    Boxes boxes;
    // A disabled button ignores clicks, so the slot is called by name to reach its own check.
    // invokeMethod() returns false if no such slot can be called.
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "deleteUser"));
    EXPECT_EQ(QStringList({"You may not change this user!"}), boxes.texts);
    // The request names the user by Guid alone; the rest of the record is zeroed first so that no
    // leftover memory goes along with it.
    __tagQdUserInfo key;
    qd::zeroFill(key);
    qd::writeText(key.guid, "U-SYS");
    EXPECT_EQ(-1, m_client->SetUserInfo(dev_req_delete_user_info, &key, 1)) << "nor does the database let it go";
    EXPECT_EQ("1", count("userinfo", "Guid = 'U-SYS'"));
}
