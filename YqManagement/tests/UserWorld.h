// What the user page tests share: a scratch configuration database holding
// users of every type, devices, channels, rights and view groups as the
// server keeps them (rows written as the database holds them), the client
// object logged in as one of the users, message boxes answered as they
// open, and clicks on table cells.
#pragma once

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <ClientWorld.h>
#include <DialogAnswerer.h>
#include <PasswordHash.h>

#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace user_test {

// Every message box is answered as it opens, by the button of the next
// queued text (the first button when none is queued), and kept.
class Boxes {
public:
    Boxes()
    {
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Message),
                                [this](const AskedDialog& box) { return answer(box); });
    }

    void answerNext(const QString& button) { m_answers.push_back(button); }
    QString lastText() const { return texts.isEmpty() ? QString() : texts.last(); }

    QStringList titles;
    QStringList texts;
    QList<QStringList> buttons;

private:
    DialogAnswer answer(const AskedDialog& box)
    {
        titles << box.title;
        texts << box.text;
        buttons << box.buttons;
        const QString wanted = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        if (box.buttons.isEmpty())
            return DialogAnswer::dismiss();
        if (wanted.isEmpty())
            return DialogAnswer::pressIndex(0);
        return box.buttons.contains(wanted) ? DialogAnswer::press(wanted) : DialogAnswer::dismiss();
    }

    QStringList m_answers;
    DialogAnswerer m_dialogs;
};

// A left click in the middle of a cell of a shown view.
inline void clickCell(QTableView* view, int row, int column)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

inline bool checkedAt(QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// The flag columns of a usercameras row, in the record's order.
inline const std::vector<std::string>& channelRightColumns()
{
    static const std::vector<std::string> columns = {
        "Access",   "AviExport", "JpegExport",  "DatabaseExport", "VideoLive",      "VideoBrowse", "Ptz",
        "ManagePresets", "Outputs", "Presets",  "Events",         "SmartSearch",    "Sequences",   "StartRecording",
        "AudioLive", "AudioBrowse", "SpeakerLive", "SpeakerSpeak", "SubscriptionAlarm"};
    return columns;
}

class UserWorld : public ::testing::Test {
protected:
    // The password every seeded user logs in with.
    static constexpr const char* kPassword = "seeded pw";

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        m_client = CClient::CreateInstence();
        seed();
    }
    void TearDown() override
    {
        CClient::ReleaseInstence();
        CSystemInfo::ReleaseInstence();
    }

    // Users in list order root (Super User), boss (Administrator), op1,
    // boss2 (Administrator), odd (type 7), op2; devices "Gate" (two
    // channels), "Yard" and a second "Gate", so two cameras read "Gate_1";
    // a rights row of boss and of op1 names a channel that is gone.
    void seed()
    {
        user("U-ROOT", "root", 1, {1, 1, 1, 1, 1, 1});
        user("U-BOSS", "boss", 2, {0, 0, 1, 1, 0, 1});
        user("U-OP1", "op1", 5, {0, 0, 1, 0, 0, 0});
        user("U-BOSS2", "boss2", 2, {1, 1, 1, 1, 1, 1});
        user("U-ODD", "odd", 7, {0, 0, 0, 0, 0, 0});
        user("U-OP2", "op2", 5, {0, 0, 1, 1, 0, 0});
        exec("INSERT INTO device (Guid, DisplayName) VALUES ('D-GATE', 'Gate'), ('D-YARD', 'Yard'), "
             "('D-GATE2', 'Gate')");
        exec("INSERT INTO channel (Guid, Device_Guid, DisplayName, Num) VALUES ('C-G1', 'D-GATE', 'Gate one', 0), "
             "('C-G2', 'D-GATE', 'Gate two', 1), ('C-Y1', 'D-YARD', 'Yard one', 0), "
             "('C-H1', 'D-GATE2', 'Other gate', 0)");
        for (const char* channel : {"C-G1", "C-G2", "C-Y1", "C-H1"})
            rights(std::string("R-ROOT-") + channel, "U-ROOT", channel, channelRightColumns());
        rights("R-BOSS-GONE", "U-BOSS", "C-GONE", channelRightColumns());
        rights("R-BOSS-G1", "U-BOSS", "C-G1",
               {"Access", "AviExport", "VideoLive", "VideoBrowse", "Events", "SubscriptionAlarm"});
        rights("R-BOSS-G2", "U-BOSS", "C-G2", {"Access", "VideoLive"});
        rights("R-BOSS-Y1", "U-BOSS", "C-Y1", {"VideoLive"});
        rights("R-OP1-G1", "U-OP1", "C-G1", {"Access", "VideoLive"});
        rights("R-OP1-H1", "U-OP1", "C-H1", {"Access", "VideoLive", "Ptz"});
        rights("R-OP1-GONE", "U-OP1", "C-GONE", {"Access"});
        viewGroup("VG-OP1-PRIVATE", "U-OP1", "Private", 3);
        viewGroup("VG-OP1-SHARED", "U-OP1", "Shared by op1", 1);
    }

    // The client object holds the user as a login loads it, and uses the
    // database as his own account (a type without one, as the pre-login
    // account: his record is then read as the server would hand it out).
    void logInAs(const std::string& name)
    {
        CClientContent content;
        qd::zeroFill(content.user);
        const std::string type = sql("SELECT Type AS v FROM userinfo WHERE UserName = '" + name + "'");
        if (type != "1" && type != "2" && type != "5") {
            qd::writeText(content.user.guid, sql("SELECT Guid AS v FROM userinfo WHERE UserName = '" + name + "'"));
            qd::writeText(content.user.userName, name);
            content.user.userType = std::stoi(type);
        }
        ASSERT_TRUE(testing_support::useOwnAccount(m_db, name, kPassword)) << name;
        if (content.user.guid[0] != '\0') {
            m_client->SetContent(content);
            return;
        }
        __tagQdUserInfo key;
        qd::zeroFill(key);
        __tagQdUserInfoList* all = m_client->GetUserInfo(405, &key, 0, false);
        ASSERT_NE(nullptr, all);
        for (int i = 0; i < all->count; ++i) {
            if (qd::readText(all->items[i].userName) == name)
                content.user = all->items[i];
        }
        m_client->ReleaseUserInfo(all);
        ASSERT_EQ(name, qd::readText(content.user.userName));
        m_client->SetContent(content);
    }

    std::string sql(const std::string& statement) { return m_db.scalar(statement, "v"); }
    std::string count(const std::string& table, const std::string& where = "1")
    {
        return sql("SELECT COUNT(*) AS v FROM " + table + " WHERE " + where);
    }
    void exec(const std::string& statement) { ASSERT_GE(m_db.admin().Execute(m_db.name(), statement), 0) << statement; }

    // Every write to these tables refused by the database.
    void refuse(const std::string& table, const std::string& when)
    {
        exec("CREATE TRIGGER refuse_" + table + " BEFORE " + when + " ON " + table +
             " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    }
    void allow(const std::string& table) { exec("DROP TRIGGER refuse_" + table); }

    // Each row written to these tables, in order, as "table:event".
    void logWrites(const std::vector<std::string>& tables, const std::string& event)
    {
        exec("CREATE TABLE IF NOT EXISTS writes (Id INT AUTO_INCREMENT PRIMARY KEY, What VARCHAR(64))");
        for (const std::string& table : tables) {
            exec("CREATE TRIGGER log_" + table + "_" + event + " AFTER " + event + " ON " + table +
                 " FOR EACH ROW INSERT INTO writes (What) VALUES ('" + table + ":" + event + "')");
        }
    }
    // The logged writes in order, a run of one table's rows named once.
    std::string writes()
    {
        std::string out;
        std::string last;
        stowaccess::ResultSet* rs = m_db.admin().Query(m_db.name(), "SELECT What FROM writes ORDER BY Id");
        std::string what;
        while (rs != nullptr && rs->next()) {
            rs->getString("What", what);
            if (what != last)
                out += (out.empty() ? "" : ",") + what;
            last = what;
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return out;
    }

    // The row counts of every table a user's creation or removal touches.
    std::map<std::string, std::string> userTables()
    {
        std::map<std::string, std::string> counts;
        for (const char* table : {"userinfo", "userrights", "usercameras", "viewgroupinfo", "groupinfo", "viewinfo",
                                  "viewitem", "viewiteminfo"})
            counts[table] = count(table);
        return counts;
    }

    static bool verifies(const std::string& hash, const std::string& password)
    {
        return stowbase::PasswordHash::verify(hash, password);
    }

    testing_support::ScratchDatabase m_db;
    CClient* m_client = nullptr;

private:
    static const std::string& seededHash()
    {
        static const std::string hash = stowbase::PasswordHash::hash(kPassword);
        return hash;
    }

    void user(const std::string& guid, const std::string& name, int type, std::vector<int> flags)
    {
        exec("INSERT INTO userinfo (Guid, UserName, Password, Type) VALUES ('" + guid + "', '" + name + "', '" +
             seededHash() + "', " + std::to_string(type) + ")");
        std::string values = "'" + guid + "'";
        for (int flag : flags)
            values += ", " + std::to_string(flag);
        exec("INSERT INTO userrights (User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, "
             "ManagementAccess) VALUES (" + values + ")");
    }

    void rights(const std::string& guid, const std::string& user, const std::string& channel,
                const std::vector<std::string>& on)
    {
        std::string columns = "Guid, User_Guid, Camera_Guid";
        std::string values = "'" + guid + "', '" + user + "', '" + channel + "'";
        for (const std::string& column : on) {
            columns += ", " + column;
            values += ", 1";
        }
        exec("INSERT INTO usercameras (" + columns + ") VALUES (" + values + ")");
    }

    void viewGroup(const std::string& guid, const std::string& user, const std::string& name, int type)
    {
        exec("INSERT INTO viewgroupinfo (Guid, UserGuid, Name, ViewGroupType) VALUES ('" + guid + "', '" + user +
             "', '" + name + "', " + std::to_string(type) + ")");
        exec("INSERT INTO groupinfo (GroupGuid, ViewGroupInfoGuid, DisplayName) VALUES ('" + guid + "-G', '" + guid +
             "', 'Default')");
    }
};

} // namespace user_test
