// The add dialog over a scratch database: the types and rights it offers
// each creator, its checks and messages, and what it stores: the user
// (trimmed, his password as a hash), his rights paired with their cameras,
// his private view group, in that order, each record read back as bytes;
// and a refused write, after which nothing of the new user is left.
#include "UserWorld.h"

#include <CUserAdd.h>
#include <QUserAccessModel.h>

#include <qd/QdEnums.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <memory>

using user_test::Boxes;
using user_test::checkedAt;
using user_test::clickCell;

namespace {

// Each test logs a creator in, opens the dialog, types and clicks as a person would, and then
// compares the widgets, the message boxes and the tables with what it expects. The widget pointers
// are looked up by object name in open() and belong to the dialog, so each further open() replaces
// them all.
class UserAdd : public user_test::UserWorld {
protected:
    // May be called repeatedly within one test: assigning the new dialog destroys the one before
    // it, and the lookups below then point at the new widgets. A fatal assertion in here leaves
    // only this function, which is why the looping tests ask HasFatalFailure() after calling it.
    void open(const std::string& creator)
    {
        logInAs(creator);
        if (HasFatalFailure())
            return;
        dialog = std::make_unique<CUserAdd>(nullptr);
        dialog->show();
        type = dialog->findChild<QComboBox*>("comboUserType");
        name = dialog->findChild<QLineEdit*>("editUserName");
        password = dialog->findChild<QLineEdit*>("editUserPassword");
        repeat = dialog->findChild<QLineEdit*>("editUserPassword2");
        rights = dialog->findChild<QTableView*>("userRightsView");
        cameras = dialog->findChild<QTableView*>("userCamerasView");
        save = dialog->findChild<QPushButton*>("btn_Save_Add");
        // findChild gives null when no child has both that name and that type, so a renamed widget
        // stops here instead of crashing at its first use.
        ASSERT_TRUE(type && name && password && repeat && rights && cameras && save);
    }
    void fill(const QString& user, const QString& first, const QString& second)
    {
        name->setText(user);
        password->setText(first);
        repeat->setText(second);
    }
    QStringList cameraTexts()
    {
        QStringList texts;
        for (int row = 0; row < cameras->model()->rowCount(); ++row)
            texts << cameras->model()->index(row, 0).data().toString();
        return texts;
    }
    // One digit per column of the row: "1100111" means that columns 2 and 3 are unchecked and the
    // other five are checked.
    QString checks(QTableView* view, int row)
    {
        QString marks;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            marks += checkedAt(view, row, column) ? '1' : '0';
        return marks;
    }
    // Looks for the name as it is stored, so a name typed with blanks around it has to be passed
    // trimmed.
    std::string guidOf(const std::string& user) { return sql("SELECT Guid AS v FROM userinfo WHERE UserName = '" + user + "'"); }
    // The new user's rights row on a channel, its 19 flags as digits.
    std::string flagsOn(const std::string& userGuid, const std::string& channel)
    {
        // Joins the column names with ", " for one CONCAT, so that the digit at position n is the
        // flag of the n-th column in the list.
        std::string columns;
        for (const std::string& column : user_test::channelRightColumns())
            columns += (columns.empty() ? "" : ", ") + column;
        return sql("SELECT CONCAT(" + columns + ") AS v FROM usercameras WHERE User_Guid = '" + userGuid +
                   "' AND Camera_Guid = '" + channel + "'");
    }

    // Owns the dialog, and through it the widgets that the plain pointers below refer to; they
    // must not be deleted or used once it is replaced.
    std::unique_ptr<CUserAdd> dialog;
    QComboBox* type = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* repeat = nullptr;
    QTableView* rights = nullptr;
    QTableView* cameras = nullptr;
    QPushButton* save = nullptr;
};

} // namespace

TEST_F(UserAdd, OffersTheTypesAndStartsFromTheCreatorsOwnRights)
{
    const struct {
        const char* creator;
        QStringList types;
        QStringList globalChecks;   // the four global rows
        QStringList cameras;
        // One text per camera row, in the form checks() gives: a digit for each of the seven
        // columns.
        QStringList cameraChecks;
    } cases[] = {
        // A Super User gives everything; his cameras in the order of his rights.
        {"root", {"Operator", "Administrator"}, {"1", "1", "1", "1"}, {"Gate_1", "Gate_2", "Yard_1", "Gate_1"},
         {"1111111", "1111111", "1111111", "1111111"}},
        // Only the cameras he has Access to and whose channel exists, with
        // his own checks; no Edit Views, which he lacks.
        {"boss", {"Operator"}, {"1", "1", "0", "1"}, {"Gate_1", "Gate_2"}, {"1100111", "1100000"}},
        {"boss2", {"Operator"}, {"1", "1", "1", "1"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.creator);
        open(c.creator);
        if (HasFatalFailure())
            return;
        QStringList types;
        for (int entry = 0; entry < type->count(); ++entry)
            types << type->itemText(entry);
        // Compares the order too: the refused-write test picks Administrator by its index 1.
        EXPECT_EQ(c.types, types);
        QStringList globals;
        for (int row = 0; row < rights->model()->rowCount(); ++row)
            globals << checks(rights, row);
        EXPECT_EQ(c.globalChecks, globals);
        // Pins the row numbers that other tests click by: 2 is Edit Views and 3 is All Cameras.
        EXPECT_EQ((QStringList{"Live", "Playback", "Edit Views", "All Cameras"}),
                  (QStringList{rights->model()->index(0, 0).data().toString(), rights->model()->index(1, 0).data().toString(),
                               rights->model()->index(2, 0).data().toString(), rights->model()->index(3, 0).data().toString()}));
        // For boss2 the list is empty while his All Cameras row is still checked, so that check
        // does not depend on there being a camera.
        EXPECT_EQ(c.cameras, cameraTexts());
        QStringList cameraChecks;
        for (int row = 0; row < cameras->model()->rowCount(); ++row)
            cameraChecks << checks(cameras, row);
        EXPECT_EQ(c.cameraChecks, cameraChecks);
        // The joined text is empty only if all three fields are.
        EXPECT_EQ("", name->text().toStdString() + password->text().toStdString() + repeat->text().toStdString());
        EXPECT_EQ(QLineEdit::Password, password->echoMode());
        // QLineEdit cuts text from setText() at this length as well, so a name given to fill() has
        // to fit in 21 characters, blanks included.
        EXPECT_EQ(21, name->maxLength());
    }
}

TEST_F(UserAdd, ClicksOfferOnlyWhatTheCreatorHoldsAndKeepAllCamerasInStep)
{
    open("boss");
    // PTZ (column 2) and Edit Views: boss holds neither.
    clickCell(cameras, 0, 2);
    // Both cells were clear when the dialog opened. If either click took effect, the camera row
    // would read "1110111" or the Edit Views row "1".
    clickCell(rights, 2, 0);
    EXPECT_EQ("1100111", checks(cameras, 0));
    EXPECT_EQ("0", checks(rights, 2));

    clickCell(cameras, 1, 0);
    EXPECT_EQ("0", checks(rights, 3)) << "one camera without Camera clears All Cameras";
    clickCell(cameras, 1, 0);
    EXPECT_EQ("1", checks(rights, 3)) << "every camera with it sets All Cameras";
    // All Cameras is on at this point, so the click turns it off and clears column 0 in both rows:
    // "1100111" becomes "0100111". The other columns keep their checks, and the next click
    // restores exactly the first state.
    clickCell(rights, 3, 0);
    EXPECT_EQ("0100111", checks(cameras, 0));
    EXPECT_EQ("0100000", checks(cameras, 1));
    clickCell(rights, 3, 0);
    EXPECT_EQ("1100111", checks(cameras, 0));
    EXPECT_EQ("1100000", checks(cameras, 1));

    // With All Cameras clear, any global row gives every camera its state.
    clickCell(cameras, 1, 0);
    // The next step needs this mixed state: All Cameras clear while Gate_1 still has its Camera
    // check. Otherwise there would be no check left for the click to take away.
    ASSERT_EQ("0", checks(rights, 3));
    // Live itself goes off, and Gate_1 takes over the cleared state of All Cameras, going from
    // "1100111" to "0100111".
    clickCell(rights, 0, 0);
    EXPECT_EQ("0", checks(rights, 0));
    EXPECT_EQ("0100111", checks(cameras, 0));
}

// The last two cases are stored: "OP1" and "op" are both accepted beside the existing op1, so
// neither a difference in case nor a shared beginning counts as a duplicate. " op1 " does, because
// the name is trimmed before it is compared.
TEST_F(UserAdd, NamesAndPasswordsAreCheckedAsTheLoginSendsThem)
{
    const struct {
        const char* name;
        const char* password;
        const char* repeat;
        const char* message;   // empty: stored
        // Whether the message leaves all three fields empty. Only the duplicate name does so;
        // after the other messages the typed text stays for correction.
        bool emptied;
    } cases[] = {
        {"", "pw", "pw", "Please input user name!", false},
        {"   ", "pw", "pw", "Please input user name!", false},
        {"new", "", "pw", "Please input password!", false},
        {"new", "  ", "pw", "Please input password!", false},
        {"new", "pw", "\t", "Please input password!", false},
        {"new", "pw", "pW", "Password mismatch!", false},
        {" op1 ", "pw", "pw", "The user already exists!", true},
        {"OP1", " pw", "pw ", "", false},
        {"op", "pw", "pw", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.password + "/" + c.repeat);
        open("root");
        if (HasFatalFailure())
            return;
        Boxes boxes;
        // Taken after the login and the opening of the dialog, so that a difference found later
        // can only come from the save.
        const auto before = userTables();
        fill(c.name, c.password, c.repeat);
        save->click();
        if (*c.message != '\0') {
            // Fatal, because the lines below read the first entry of each list.
            ASSERT_EQ(1, boxes.texts.size());
            EXPECT_EQ(c.message, boxes.texts[0].toStdString());
            EXPECT_EQ("Wardex", boxes.titles[0]);
            EXPECT_EQ((QStringList{"OK"}), boxes.buttons[0]);
            EXPECT_EQ(before, userTables());
            EXPECT_NE(QDialog::Accepted, dialog->result());
            EXPECT_EQ(c.emptied, name->text().isEmpty() && password->text().isEmpty() && repeat->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(QDialog::Accepted, dialog->result());
        const std::string stored = sql("SELECT Password AS v FROM userinfo WHERE UserName = '" +
                                       QString(c.name).trimmed().toStdString() + "'");
        EXPECT_TRUE(verifies(stored, "pw")) << "trimmed as the login sends it";
    }
}

TEST_F(UserAdd, StoresTheUserHisRightsAndHisViewGroupInThisOrderAsRecordsReadBack)
{
    // Has to be set up before the save. Only INSERTs into the listed tables are logged, and
    // writes() later gives them back in order.
    logWrites({"viewgroupinfo", "groupinfo", "viewinfo", "viewitem", "viewiteminfo", "usercameras", "userinfo",
               "userrights"},
              "INSERT");
    open("boss");
    Boxes boxes;
    // Gate_2's Camera off; then rights boss lacks forced into the rows, as
    // no click can: the store still gives only what boss holds.
    clickCell(cameras, 1, 0);
    // The casts are unchecked and hold only while each view is given its QUserAccessModel
    // directly; with a proxy model in between they would be invalid.
    auto* cameraModel = static_cast<QUserAccessModel*>(cameras->model());
    auto* rightsModel = static_cast<QUserAccessModel*>(rights->model());
    cameraModel->m_rows[0]->ptz = true;
    rightsModel->m_rows[2]->rightChecked = true;
    // Only the outer blanks go: the name keeps the one inside and becomes "new op", and the two
    // password fields match once the blank and the tab are trimmed.
    fill("  new op ", " s3cret\t", "s3cret");
    save->click();
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.lastText().toStdString();
    ASSERT_EQ(QDialog::Accepted, dialog->result());

    // The view group and its contents come first, then the camera rights, then the user, and his
    // global rights last. Each table appears once, although two camera records and four cells are
    // stored.
    EXPECT_EQ("viewgroupinfo:INSERT,groupinfo:INSERT,viewinfo:INSERT,viewitem:INSERT,viewiteminfo:INSERT,"
              "usercameras:INSERT,userinfo:INSERT,userrights:INSERT",
              writes());
    const std::string guid = guidOf("new op");
    // 36 characters are a GUID with its four hyphens and no braces. The check is fatal because
    // each query below selects by this value.
    ASSERT_EQ(36u, guid.size());
    const std::string hash = sql("SELECT Password AS v FROM userinfo WHERE Guid = '" + guid + "'");
    // rfind with position 0 can match only at the start, so this tests the prefix of the hash.
    EXPECT_EQ(0u, hash.rfind("$argon2id$", 0));
    EXPECT_TRUE(verifies(hash, "s3cret"));
    EXPECT_EQ("5", sql("SELECT Type AS v FROM userinfo WHERE Guid = '" + guid + "'"));
    // All Cameras went with Gate_2's Camera; Edit Views stays with boss.
    EXPECT_EQ("001100", sql("SELECT CONCAT(SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, "
                            "ManagementAccess) AS v FROM userrights WHERE User_Guid = '" + guid + "'"));
    // Columns as the records order them: Access, AviExport, JpegExport,
    // DatabaseExport, VideoLive, VideoBrowse, Ptz, ..., Events at 10, ...,
    // SubscriptionAlarm last; the hidden ones copied from boss's record.
    EXPECT_EQ("1100110000100000001", flagsOn(guid, "C-G1"));
    // Switching Camera off does not drop the record: it is stored with Access 0, and only
    // VideoLive, the fifth digit, remains of "1100000".
    EXPECT_EQ("0000100000000000000", flagsOn(guid, "C-G2"));
    EXPECT_EQ("2", count("usercameras", "User_Guid = '" + guid + "'"));

    // The records as the shared-data library hands them out.
    __tagQdUserInfo key;
    qd::zeroFill(key);
    qd::writeText(key.guid, guid);
    __tagQdUserInfoList* users = m_client->GetUserInfo(404, &key, 1, false);
    ASSERT_NE(nullptr, users);
    // Read by byte offset and not by member name, so that a field that moves or changes its size
    // in the record makes the test fail.
    const auto* bytes = reinterpret_cast<const unsigned char*>(users->items);
    EXPECT_EQ(guid, std::string(reinterpret_cast<const char*>(bytes)));
    EXPECT_EQ("new op", std::string(reinterpret_cast<const char*>(bytes + 144)));
    EXPECT_EQ(0, bytes[224]) << "no password is handed out";
    int32_t userType = 0;
    // Copied out, since reading the bytes through an int pointer would break the aliasing and
    // alignment rules.
    std::memcpy(&userType, bytes + 304, 4);
    EXPECT_EQ(5, userType);
    EXPECT_EQ(guid, std::string(reinterpret_cast<const char*>(bytes + 404)));
    // The length 6 is needed on both sides: without it each text would end at its first zero byte
    // and the comparison would say nothing. The flags are bytes of value 0 or 1 here, not digits.
    EXPECT_EQ(std::string("\0\0\1\1\0\0", 6), std::string(reinterpret_cast<const char*>(bytes + 452), 6));
    // Comes after the last read, because bytes points into this list.
    m_client->ReleaseUserInfo(users);
    __tagQdUserChannelRights rightsKey;
    qd::zeroFill(rightsKey);
    qd::writeText(rightsKey.userGuid, guid);
    __tagQdUserChannelRightsList* list = m_client->GetChannelRightsParam(504, &rightsKey, 1, false);
    ASSERT_NE(nullptr, list);
    // Fatal, because the next line steps on to the second record.
    ASSERT_EQ(2, list->count);
    // A record is 163 bytes long: its 19 flags start at offset 144, which puts the last one at
    // 162.
    const auto* second = reinterpret_cast<const unsigned char*>(list->items) + 163;
    EXPECT_EQ("C-G2", std::string(reinterpret_cast<const char*>(second + 48)));
    EXPECT_EQ(guid, std::string(reinterpret_cast<const char*>(second + 96)));
    EXPECT_EQ(std::string("\0\0\0\0\1\0\0", 7), std::string(reinterpret_cast<const char*>(second + 144), 7));
    EXPECT_EQ(0, second[162]);
    m_client->ReleaseChannelRightsList(list);

    // One private view group holding one group, one 2x2 view, four cells.
    auto viewGroup = [&](const std::string& column) {
        // Assumes that the user has a single view group; the count right below confirms it.
        return sql("SELECT " + column + " AS v FROM viewgroupinfo WHERE UserGuid = '" + guid + "'");
    };
    EXPECT_EQ("1", count("viewgroupinfo", "UserGuid = '" + guid + "'"));
    EXPECT_EQ("Private", viewGroup("Name"));
    EXPECT_EQ("3", viewGroup("ViewGroupType"));
    EXPECT_EQ("0", viewGroup("ReadOnly"));
    EXPECT_EQ("new op", viewGroup("LastModifiedUser"));
    // From here the check follows the stored links downwards, from view group to group, view,
    // cells and cell contents, so a record hung on the wrong parent is not found.
    const std::string viewGroupGuid = viewGroup("Guid");
    EXPECT_EQ("Default", sql("SELECT DisplayName AS v FROM groupinfo WHERE ViewGroupInfoGuid = '" + viewGroupGuid + "'"));
    const std::string folder = sql("SELECT GroupGuid AS v FROM groupinfo WHERE ViewGroupInfoGuid = '" + viewGroupGuid + "'");
    EXPECT_EQ("Default(2x2) 1", sql("SELECT CONCAT(DisplayName, ' ', ViewLayoutType) AS v FROM viewinfo WHERE GroupGuid = '" +
                                    folder + "'"));
    const std::string view = sql("SELECT ViewGuid AS v FROM viewinfo WHERE GroupGuid = '" + folder + "'");
    // Ordered inside GROUP_CONCAT, so that the text does not depend on the order in which the rows
    // come back.
    EXPECT_EQ("0,1,2,3", sql("SELECT GROUP_CONCAT(ItemNumber ORDER BY ItemNumber) AS v FROM viewitem WHERE ViewInfoGuid = '" +
                             view + "'"));
    // Each cell content is joined to its cell, and an empty CameraGuid means that no camera is
    // assigned to it yet.
    EXPECT_EQ("4", count("viewiteminfo i JOIN viewitem c ON i.ViewItemGuid = c.Guid",
                         "c.ViewInfoGuid = '" + view + "' AND i.CameraGuid = ''"));
}

TEST_F(UserAdd, ACreatorWithoutCamerasStoresNoRights)
{
    open("boss2");
    fill("viewer", "pw", "pw");
    save->click();
    ASSERT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_EQ("0", count("usercameras", "User_Guid = '" + guidOf("viewer") + "'"));
    // Also backs the zero above, which a guid that was never found would give as well.
    EXPECT_EQ("1", count("viewgroupinfo", "UserGuid = '" + guidOf("viewer") + "'"));
}

TEST_F(UserAdd, AnOperatorCreatesNobody)
{
    open("op1");
    Boxes boxes;
    const auto before = userTables();
    // With no type to offer, the save is refused even though name and password are valid.
    EXPECT_EQ(0, type->count());
    fill("new", "pw", "pw");
    save->click();
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_EQ("You may not add users!", boxes.texts[0]);
    EXPECT_EQ(before, userTables());
}

// The tables follow the order of the writes. A refusal at viewgroupinfo stops the save at its
// start, while one at userrights, the last, means that the view group, the camera rights and the
// user row must all be taken back.
TEST_F(UserAdd, ARefusedWriteTakesBackWhatWasStoredAndSaysSo)
{
    const struct {
        const char* table;
    } cases[] = {{"viewgroupinfo"}, {"usercameras"}, {"userinfo"}, {"userrights"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        open("root");
        if (HasFatalFailure())
            return;
        Boxes boxes;
        const auto before = userTables();
        refuse(c.table, "INSERT");
        // Index 1 is Administrator, the second type root is offered; it is stored as Type 2, which
        // is checked after the second save.
        type->setCurrentIndex(1);
        fill("new admin", "pw", "pw");
        save->click();
        ASSERT_EQ(1, boxes.texts.size());
        EXPECT_EQ("Add user failed!", boxes.texts[0]);
        EXPECT_NE(QDialog::Accepted, dialog->result()) << "the dialog stays open";
        EXPECT_EQ(before, userTables()) << "nothing of the new user is left";

        // Saved again once the database takes it: one user, one view group.
        allow(c.table);
        // The same dialog is saved again without refilling it, so this also shows that the failure
        // kept the typed values and the chosen type.
        save->click();
        // Still the one message from the refused save; the second save adds none.
        EXPECT_EQ(1, boxes.texts.size());
        ASSERT_EQ(QDialog::Accepted, dialog->result());
        const std::string guid = guidOf("new admin");
        EXPECT_EQ("2", sql("SELECT Type AS v FROM userinfo WHERE Guid = '" + guid + "'"));
        EXPECT_EQ("1", count("viewgroupinfo", "UserGuid = '" + guid + "'"));
        // One record for each of root's four cameras, the two that share the name Gate_1 included.
        EXPECT_EQ("4", count("usercameras", "User_Guid = '" + guid + "'"));
        // The next case uses the same name and would otherwise be turned away as an existing user
        // before it reached the refused write.
        exec("DELETE FROM userinfo WHERE Guid = '" + guid + "'");
        exec("DELETE FROM userrights WHERE User_Guid = '" + guid + "'");
        exec("DELETE FROM usercameras WHERE User_Guid = '" + guid + "'");
        exec("DELETE FROM viewgroupinfo WHERE UserGuid = '" + guid + "'");
    }
}
