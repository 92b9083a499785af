// The default device users: usercfig.ini round trips with the passwords in
// the credential store and none on disk, a clear-text file moved into the
// store by the next save, hand-edited values, the table model, its editor
// and the "Set Default User" dialog.
#include "DeviceTestSupport.h"

#include <CDevLoginCfg.h>
#include <DefaultDeviceUsers.h>
#include <QLoginConfigDelegate.h>
#include <QLoginConfigModel.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using device_test::DefaultUsersPlace;

namespace {

using Users = std::vector<std::pair<std::string, std::string>>;

Users pairs(const std::vector<__tagLoginUserInfo>& users)
{
    Users out;
    for (const auto& user : users)
        out.emplace_back(qd::readText(user.userName), qd::readText(user.password));
    return out;
}

// Opens the store again and reads the file anew, so the result does not rest on what the saving
// code held in memory.
Users readBack(DefaultUsersPlace& place)
{
    auto store = place.store().open();
    return pairs(DefaultDeviceUsers::read(place.path(), store.get()));
}

} // namespace

TEST(DefaultDeviceUsers, SavedUsersComeBackAndNoPasswordIsOnDisk)
{
    DefaultUsersPlace place;
    const Users users = {{"admin", "Sup3rSecret"}, {"viewer", ""}, {"\xc3\xa9quipe", "Pa55word"}};
    place.save(users);
    EXPECT_EQ(users, readBack(place));
    const QByteArray text = place.fileText();
    EXPECT_FALSE(text.contains("Sup3rSecret"));
    EXPECT_FALSE(text.contains("Pa55word"));
    EXPECT_FALSE(text.contains("Password"));
    EXPECT_TRUE(text.contains("size=3"));
    // Accounts count from 0 while the keys in the file count from 1: account 0 belongs to
    // 1\Username, and account 2 below to 3\Username.
    EXPECT_EQ("Sup3rSecret", place.store().password(DefaultDeviceUsers::account(place.path(), 0)).toStdString());

    // Fewer entries: the surplus keys stay in the file, the count hides
    // them, their passwords leave the store.
    place.save({{"admin", "Other"}});
    EXPECT_EQ((Users{{"admin", "Other"}}), readBack(place));
    EXPECT_TRUE(place.fileText().contains("3\\Username"));
    EXPECT_TRUE(place.store().password(DefaultDeviceUsers::account(place.path(), 2)).isEmpty());

    // An empty list is saved like any other: its count of 0 hides the entries still in the file.
    place.save({});
    EXPECT_TRUE(place.fileText().contains("size=0"));
    EXPECT_TRUE(readBack(place).empty());
}

TEST(DefaultDeviceUsers, AClearTextFileIsReadAndTheNextSaveLeavesNoneOnDisk)
{
    DefaultUsersPlace place;
    // As an older client wrote it, with a stray entry past the count.
    place.writeFile("[DefaultUserInfo]\n1\\Username=admin\n1\\Password=old-one\n2\\Username=guest\n"
                    "2\\Password=old-two\n3\\Username=stray\n3\\Password=old-three\nsize=2\n");
    const Users users = readBack(place);
    // The passwords come from the file's clear text here, as nothing has been saved to the store
    // yet. Entry 3 lies past size=2 and is not returned.
    EXPECT_EQ((Users{{"admin", "old-one"}, {"guest", "old-two"}}), users);

    place.save(users);
    const QByteArray text = place.fileText();
    // The saved list has only two users, yet the third secret must go as well: a save also has to
    // remove passwords past the count.
    for (const char* secret : {"old-one", "old-two", "old-three"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_EQ(users, readBack(place));
}

TEST(DefaultDeviceUsers, HandEditedValuesAreBoundedAndADamagedCountReadsAsNoEntries)
{
    const std::string long100(100, 'u');
    std::string e40;
    // A name keeps at most 79 bytes. Byte 79 would be the first half of the 40th character, so the
    // cut falls back to 78 bytes, 39 whole characters.
    for (int i = 0; i < 40; ++i)
        e40 += "\xc3\xa9"; // 80 bytes: the last character does not fit
    // A count that is missing, not a number, negative or absurdly large gives no entries at all. A
    // missing key within a good count gives an empty entry, so later users keep their places.
    // QSettings takes an unquoted comma as a list separator, so "a,b" has to be put together again
    // after reading. The last case states its length because its first byte is NUL, where a plain
    // C string would end.
    const struct {
        const char* name;
        std::string file;
        Users expected;
    } cases[] = {
        {"no file", "", {}},
        {"no count", "[DefaultUserInfo]\n1\\Username=a\n", {}},
        {"count not a number", "[DefaultUserInfo]\n1\\Username=a\nsize=two\n", {}},
        {"negative count", "[DefaultUserInfo]\n1\\Username=a\nsize=-1\n", {}},
        {"huge count", "[DefaultUserInfo]\n1\\Username=a\nsize=2147483647\n", {}},
        {"missing keys", "[DefaultUserInfo]\n2\\Username=b\nsize=2\n", {{"", ""}, {"b", ""}}},
        {"too long", "[DefaultUserInfo]\n1\\Username=" + long100 + "\nsize=1\n", {{std::string(79, 'u'), ""}}},
        {"cut at a character", "[DefaultUserInfo]\n1\\Username=" + e40 + "\nsize=1\n", {{e40.substr(0, 78), ""}}},
        {"a comma", "[DefaultUserInfo]\n1\\Username=a,b\n1\\Password=c,d\nsize=1\n", {{"a,b", "c,d"}}},
        {"not an ini file", std::string("\x00\xff=\n[[[\n", 7), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultUsersPlace place;
        // An empty text stands for no file at all, so nothing is written.
        if (!c.file.empty())
            place.writeFile(QByteArray(c.file.data(), static_cast<int>(c.file.size())));
        EXPECT_EQ(c.expected, readBack(place));
    }
}

TEST(DefaultDeviceUsers, WithoutAStoreNoPasswordIsSavedAndTheFileStays)
{
    DefaultUsersPlace place(false);
    place.writeFile("[DefaultUserInfo]\n1\\Username=kept\nsize=1\n");
    std::vector<__tagLoginUserInfo> users(1);
    qd::zeroFill(users[0]);
    qd::writeText(users[0].userName, "admin");
    qd::writeText(users[0].password, "secret");
    auto store = place.store().open();
    // The save is refused as a whole: the user name is not written either, and the old file stays
    // byte for byte.
    EXPECT_EQ(DefaultDeviceUsers::SaveResult::NoStore, DefaultDeviceUsers::save(place.path(), users, store.get()));
    EXPECT_EQ("[DefaultUserInfo]\n1\\Username=kept\nsize=1\n", place.fileText().toStdString());

    // Users without passwords need no store.
    qd::zeroFill(users[0].password);
    EXPECT_EQ(DefaultDeviceUsers::SaveResult::Saved, DefaultDeviceUsers::save(place.path(), users, store.get()));
    EXPECT_EQ((Users{{"admin", ""}}), readBack(place));
}

TEST(DefaultDeviceUsers, TheModelMasksPasswordsAndTheEditorTakesLettersAndDigits)
{
    QLoginConfigModel model({"User Name", "Password"});
    // Attached before the first insert, the tester checks the model at each change signal that
    // follows and aborts on a broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    __tagLoginUserInfo user{};
    qd::writeText(user.userName, "admin");
    qd::writeText(user.password, "hidden1");
    model.insertRow(0, user);
    model.insertRow(1, __tagLoginUserInfo{});
    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ(2, model.columnCount());
    EXPECT_EQ("admin", model.data(model.index(0, 0)).toString());
    EXPECT_EQ(QLoginConfigModel::kPasswordMask, model.data(model.index(0, 1)).toString());
    // The display role gives only the mask; the edit role gives the real password, which an editor
    // needs to load the cell.
    EXPECT_EQ("hidden1", model.data(model.index(0, 1), Qt::EditRole).toString());
    EXPECT_EQ("", model.data(model.index(1, 1)).toString()) << "an empty password shows empty";
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_EQ("Password", model.headerData(1, Qt::Horizontal).toString());
    EXPECT_EQ("", model.headerData(5, Qt::Horizontal).toString());
    // Cells can be edited but not selected; the dialog's Remove goes by the current cell instead.
    EXPECT_EQ(Qt::ItemIsEnabled | Qt::ItemIsEditable, model.flags(model.index(0, 0)));
    EXPECT_EQ(Qt::NoItemFlags, model.flags(QModelIndex()));

    EXPECT_TRUE(model.setData(model.index(1, 0), QString(100, QLatin1Char('x')), Qt::DisplayRole));
    // The model cuts at 79 just as reading the file does. An x takes one byte, so characters and
    // bytes agree here.
    EXPECT_EQ(79, model.data(model.index(1, 0)).toString().size());
    EXPECT_TRUE(model.removeRow(0));
    EXPECT_EQ(1, model.rowCount());

    QLoginConfigDelegate delegate;
    QWidget parent;
    QStyleOptionViewItem option;
    // Each editor has both a parent widget and a unique_ptr. The pointers are declared after the
    // parent, so they delete the editors first and the parent does not delete them again.
    std::unique_ptr<QWidget> nameEditor(delegate.createEditor(&parent, option, model.index(0, 0)));
    std::unique_ptr<QWidget> passwordEditor(delegate.createEditor(&parent, option, model.index(0, 1)));
    auto* name = qobject_cast<QLineEdit*>(nameEditor.get());
    auto* password = qobject_cast<QLineEdit*>(passwordEditor.get());
    ASSERT_NE(name, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(QLineEdit::Normal, name->echoMode());
    EXPECT_EQ(QLineEdit::Password, password->echoMode());
    EXPECT_EQ(QLoginConfigDelegate::kMaxLength, name->maxLength());
    const struct {
        const char* text;
        bool taken;
    } texts[] = {{"Admin01", true}, {"a b", false}, {"\xc3\xa9t\xc3\xa9", false}, {"a-b", false}, {"x_", false}};
    for (const auto& t : texts) {
        // validate() takes both arguments by reference and may change them, so they have to be
        // variables. Anything but Acceptable counts as not taken, Intermediate included.
        QString text = QString::fromUtf8(t.text);
        int pos = 0;
        EXPECT_EQ(t.taken, name->validator()->validate(text, pos) == QValidator::Acceptable) << t.text;
    }
    // Typed keys meet the length limit as a user's would: 40 letters in, 31 kept. The editor is
    // thus stricter than the model, which takes 79.
    QTest::keyClicks(name, QString(40, QLatin1Char('a')));
    EXPECT_EQ(31, name->text().size());
    delegate.setModelData(name, &model, model.index(0, 0));
    EXPECT_EQ(QString(31, QLatin1Char('a')), model.data(model.index(0, 0)).toString());
}

TEST(DefaultDeviceUsers, TheDialogAddsRemovesSavesAndCancels)
{
    // The dialog takes no path, so the place has to exist before it: the dialog reads and saves
    // this place's file.
    DefaultUsersPlace place;
    place.save({{"first", "one"}, {"second", "two"}});
    const QByteArray saved = place.fileText();
    {
        CDevLoginCfg dialog;
        ASSERT_EQ(2, dialog.model()->rowCount());
        EXPECT_EQ("Set Default User", dialog.windowTitle());
        const auto buttons = dialog.findChildren<QPushButton*>();
        // Gives null when no button has that text. The cast makes both returns the same type,
        // which a lambda without a stated return type needs.
        auto find = [&](const char* text) {
            for (QPushButton* b : buttons)
                if (b->text() == text)
                    return b;
            return static_cast<QPushButton*>(nullptr);
        };
        // Remove without a current cell does nothing; with one it removes
        // that row at once.
        dialog.table()->setCurrentIndex(QModelIndex());
        find("Remove")->click();
        EXPECT_EQ(2, dialog.model()->rowCount());
        // The password column is current here, and the whole row goes all the same.
        dialog.table()->setCurrentIndex(dialog.model()->index(0, 1));
        find("Remove")->click();
        ASSERT_EQ(1, dialog.model()->rowCount());
        EXPECT_EQ("second", dialog.model()->data(dialog.model()->index(0, 0)).toString());
        find("Add")->click();
        ASSERT_EQ(2, dialog.model()->rowCount());
        EXPECT_EQ("", dialog.model()->data(dialog.model()->index(1, 0)).toString());
        // By now Cancel has three unsaved changes to drop: a removed row, an added one and an
        // edited name.
        dialog.model()->setData(dialog.model()->index(1, 0), "third");
        // Cancel: the file stays as it was.
        find("Cancel")->click();
        EXPECT_EQ(saved, place.fileText());
    }
    {
        CDevLoginCfg dialog;
        ASSERT_EQ(2, dialog.model()->rowCount()) << "every opening reads the file";
        dialog.model()->setData(dialog.model()->index(0, 1), "changed");
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
        EXPECT_EQ((Users{{"first", "changed"}, {"second", "two"}}), readBack(place));
    }
}

TEST(DefaultDeviceUsers, ADialogThatCannotKeepThePasswordsSaysSoAndStaysOpen)
{
    DefaultUsersPlace place(false);
    CDevLoginCfg dialog;
    dialog.show();
    dialog.model()->insertRow(0, __tagLoginUserInfo{});
    dialog.model()->setData(dialog.model()->index(0, 0), "admin");
    dialog.model()->setData(dialog.model()->index(0, 1), "secret");
    QString told;
    // Has to be in place before OK is clicked: the message box is modal, so the click returns only
    // once the box is answered.
    device_test::ModalAnswers answers([&](const AskedDialog& box) {
        if (box.kind == AskedDialog::Message)
            told = box.text;
        return DialogAnswer::dismiss();
    });
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "OK")
            b->click();
    EXPECT_TRUE(told.contains("no credential store")) << told.toStdString();
    // The show() above makes this check count: a dialog that was never shown would be hidden in
    // either case.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.table()->isEnabled());
    // Nothing was written, not even the user name.
    EXPECT_TRUE(place.fileText().isEmpty());
}
