// The edit dialog over a scratch database: empty password fields that keep
// the stored hash, a new password as its hash, rights saved only where they
// changed and on the record they were read from, checks the editor may not
// give, the editor's own account, a user whose name is not found, and a
// refused write.
#include "UserWorld.h"

#include <CUserSet.h>
#include <QUserAccessModel.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>

using user_test::Boxes;
using user_test::checkedAt;
using user_test::clickCell;

namespace {

class UserEdit : public user_test::UserWorld {
protected:
    void open(const std::string& editor, const std::string& guid, const std::string& name)
    {
        logInAs(editor);
        if (HasFatalFailure())
            return;
        dialog = std::make_unique<CUserSet>(QString::fromStdString(guid), nullptr);
        dialog->addUserAccessInfo(QString::fromStdString(name));
        dialog->show();
        type = dialog->findChild<QLineEdit*>("editUserType");
        userName = dialog->findChild<QLineEdit*>("editUserName");
        password = dialog->findChild<QLineEdit*>("editUserPassword");
        repeat = dialog->findChild<QLineEdit*>("editUserPassword2");
        rights = dialog->findChild<QTableView*>("userRightsView");
        cameras = dialog->findChild<QTableView*>("userCamerasView");
        save = dialog->findChild<QPushButton*>("btn_Save_Set");
        ASSERT_TRUE(type && userName && password && repeat && rights && cameras && save);
    }
    std::string hashOf(const std::string& guid) { return sql("SELECT Password AS v FROM userinfo WHERE Guid = '" + guid + "'"); }
    std::string cameraFlags(const std::string& record)
    {
        return sql("SELECT CONCAT(Access, VideoLive, Ptz, StartRecording, VideoBrowse, AviExport, SubscriptionAlarm) "
                   "AS v FROM usercameras WHERE Guid = '" + record + "'");
    }
    std::string userFlags(const std::string& guid)
    {
        return sql("SELECT CONCAT(SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, ManagementAccess) AS v "
                   "FROM userrights WHERE User_Guid = '" + guid + "'");
    }
    QUserAccessModel* cameraModel() { return static_cast<QUserAccessModel*>(cameras->model()); }

    std::unique_ptr<CUserSet> dialog;
    QLineEdit* type = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* repeat = nullptr;
    QTableView* rights = nullptr;
    QTableView* cameras = nullptr;
    QPushButton* save = nullptr;
};

} // namespace

TEST_F(UserEdit, ShowsTheUserWithEmptyPasswordFields)
{
    open("root", "U-OP1", "op1");
    EXPECT_EQ("Operator", type->text());
    EXPECT_EQ("op1", userName->text());
    EXPECT_FALSE(type->isEnabled() || userName->isEnabled());
    EXPECT_TRUE(password->text().isEmpty() && repeat->text().isEmpty()) << "stored passwords are never shown";
    EXPECT_EQ(QLineEdit::Password, repeat->echoMode());
    EXPECT_TRUE(checkedAt(rights, 0, 0));
    EXPECT_FALSE(checkedAt(rights, 1, 0));
    // Both "Gate_1" cameras and the one whose channel is gone, in the order
    // of his records.
    ASSERT_EQ(3, cameras->model()->rowCount());
    EXPECT_EQ("Gate_1", cameras->model()->index(0, 0).data().toString());
    EXPECT_EQ("Gate_1", cameras->model()->index(1, 0).data().toString());
    EXPECT_EQ("", cameras->model()->index(2, 0).data().toString());
}

TEST_F(UserEdit, EmptyPasswordFieldsKeepTheStoredHashATypedOneReplacesIt)
{
    const struct {
        const char* password;
        const char* repeat;
        const char* message;   // empty: saved
        bool keeps;            // the stored hash stays
    } cases[] = {
        {"", "", "", true},
        {"x", "", "Password mismatch!", true},
        {"", "x", "Password mismatch!", true},
        {"new one", "new two", "Password mismatch!", true},
        {"   ", "   ", "Please input password!", true},
        {" n3w pw", "n3w pw ", "", false},
        // A text that looks like a stored hash is a password like any other.
        {"$argon2id$v=19$m=6553", "$argon2id$v=19$m=6553", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.repeat);
        const std::string before = hashOf("U-OP2");
        open("boss", "U-OP2", "op2");
        if (HasFatalFailure())
            return;
        Boxes boxes;
        password->setText(c.password);
        repeat->setText(c.repeat);
        save->click();
        const std::string after = hashOf("U-OP2");
        if (*c.message != '\0') {
            ASSERT_EQ(1, boxes.texts.size());
            EXPECT_EQ(c.message, boxes.texts[0].toStdString());
            EXPECT_NE(QDialog::Accepted, dialog->result());
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(QDialog::Accepted, dialog->result());
        }
        EXPECT_EQ(c.keeps, after == before);
        if (!c.keeps) {
            const std::string typed = QString(c.password).trimmed().toStdString();
            EXPECT_NE(typed, after);
            EXPECT_TRUE(verifies(after, typed));
            EXPECT_FALSE(verifies(after, kPassword));
        } else {
            EXPECT_TRUE(verifies(after, kPassword));
        }
    }
}

TEST_F(UserEdit, SavesOnlyTheChangedRecordEachOnTheRecordItWasReadFrom)
{
    logWrites({"usercameras", "userinfo"}, "UPDATE");
    open("root", "U-OP1", "op1");
    save->click();
    ASSERT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_EQ("userinfo:UPDATE", writes()) << "no change, no rights written";

    exec("DELETE FROM writes");
    open("root", "U-OP1", "op1");
    // Two cameras read "Gate_1": the second one gets Playback, the first's
    // record stays. The row of the camera that is gone changes nothing.
    clickCell(cameras, 1, 4);
    clickCell(cameras, 2, 1);
    save->click();
    ASSERT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_EQ("1100000", cameraFlags("R-OP1-G1"));
    EXPECT_EQ("1110100", cameraFlags("R-OP1-H1"));
    EXPECT_EQ("1000000", cameraFlags("R-OP1-GONE"));
    EXPECT_EQ("userinfo:UPDATE,usercameras:UPDATE", writes());
    EXPECT_EQ("1", sql("SELECT COUNT(*) AS v FROM writes WHERE What = 'usercameras:UPDATE'"));
}

TEST_F(UserEdit, EditViewsWritesThreeFlagsAndTheEditorGivesOnlyWhatHeHolds)
{
    // root gives anything: Edit Views on sets all three view flags. A
    // global row gives every camera the state of All Cameras (off here).
    open("root", "U-OP1", "op1");
    clickCell(rights, 2, 0);
    clickCell(cameras, 0, 2);
    save->click();
    EXPECT_EQ("111010", userFlags("U-OP1"));
    EXPECT_EQ("0110000", cameraFlags("R-OP1-G1"));
    EXPECT_EQ("0110000", cameraFlags("R-OP1-H1"));

    // boss holds neither Edit Views nor PTZ, and nothing on the second
    // Gate_1: clicks there change nothing, and rows forced on are stored
    // as they were.
    exec("UPDATE userrights SET SharedViews = 0, PrivateViews = 0, ViewSetup = 0 WHERE User_Guid = 'U-OP1'");
    exec("UPDATE usercameras SET Ptz = 0 WHERE Guid = 'R-OP1-G1'");
    open("boss", "U-OP1", "op1");
    clickCell(rights, 2, 0);
    clickCell(cameras, 0, 2);
    clickCell(cameras, 1, 4);
    EXPECT_FALSE(checkedAt(rights, 2, 0));
    EXPECT_FALSE(checkedAt(cameras, 0, 2));
    EXPECT_FALSE(checkedAt(cameras, 1, 4));
    auto* rightsModel = static_cast<QUserAccessModel*>(rights->model());
    rightsModel->m_rows[2]->rightChecked = true;
    cameraModel()->m_rows[0]->ptz = true;
    cameraModel()->m_rows[1]->playback = true;
    // What he holds he may give (Playback of the first Gate_1, All Cameras
    // and with it its Camera), and any check may go (Live of the second).
    clickCell(cameras, 0, 4);
    clickCell(rights, 3, 0);
    clickCell(cameras, 1, 1);
    save->click();
    EXPECT_EQ("001001", userFlags("U-OP1"));
    EXPECT_EQ("1100100", cameraFlags("R-OP1-G1"));
    EXPECT_EQ("0010000", cameraFlags("R-OP1-H1")) << "All Cameras gives no Camera where boss holds none";
}

TEST_F(UserEdit, OnTheOwnAccountOnlyThePasswordChanges)
{
    open("op1", "U-OP1", "op1");
    const std::string flags = userFlags("U-OP1");
    for (int row = 0; row < 4; ++row)
        clickCell(rights, row, 0);
    for (int column = 0; column < 7; ++column)
        clickCell(cameras, 0, column);
    EXPECT_TRUE(checkedAt(cameras, 0, 0) && checkedAt(cameras, 0, 1) && checkedAt(rights, 0, 0));
    password->setText("mine");
    repeat->setText("mine");
    save->click();
    ASSERT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_TRUE(verifies(hashOf("U-OP1"), "mine"));
    EXPECT_EQ(flags, userFlags("U-OP1"));
    EXPECT_EQ("1100000", cameraFlags("R-OP1-G1"));
}

TEST_F(UserEdit, AUserWhoseNameIsNotFoundKeepsTheLoadedFlags)
{
    const std::string flags = userFlags("U-OP2");
    open("root", "U-OP2", "someone else");
    EXPECT_EQ(0, rights->model()->rowCount());
    EXPECT_EQ(0, cameras->model()->rowCount());
    save->click();
    ASSERT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_EQ(flags, userFlags("U-OP2"));
    EXPECT_TRUE(verifies(hashOf("U-OP2"), kPassword));
}

TEST_F(UserEdit, WithoutAnyChannelStoredNoCameraIsShown)
{
    exec("DELETE FROM channel");
    open("root", "U-OP1", "op1");
    EXPECT_EQ(4, rights->model()->rowCount());
    EXPECT_EQ(0, cameras->model()->rowCount()) << "not even the records whose channel is gone";
}

TEST_F(UserEdit, ARefusedWriteChangesNothingAndSaysSo)
{
    const struct {
        const char* table;
        bool userWritten;
    } cases[] = {{"userinfo", false}, {"usercameras", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        refuse(c.table, "UPDATE");
        open("root", "U-OP1", "op1");
        if (HasFatalFailure())
            return;
        Boxes boxes;
        const std::string hash = hashOf("U-OP1");
        const std::string flags = userFlags("U-OP1");
        clickCell(rights, 1, 0);
        clickCell(cameras, 0, 2);
        password->setText("other");
        repeat->setText("other");
        save->click();
        ASSERT_EQ(1, boxes.texts.size());
        EXPECT_EQ("Modify the user fails!", boxes.texts[0]);
        EXPECT_EQ((QStringList{"Ok"}), boxes.buttons[0]);
        EXPECT_NE(QDialog::Accepted, dialog->result());
        EXPECT_EQ("1100000", cameraFlags("R-OP1-G1"));
        EXPECT_EQ(c.userWritten, hash != hashOf("U-OP1"));
        EXPECT_EQ(c.userWritten, flags != userFlags("U-OP1")) << "the rights row goes with the user row";
        allow(c.table);
    }
}
