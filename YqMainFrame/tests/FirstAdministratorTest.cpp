// The first administrator on a scratch configuration database: the mode is
// offered only for a user table read as empty, and "Add" writes the user,
// the channel rights and the private view group, then logs in.
#include "LoginTestSupport.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <ClientParams.h>

#include <sharedata/CSystemInfo.h>

#include <set>

using namespace login_test;

namespace {

// Adds a scratch configuration database to the login fixture, so a dialog opened here works
// against two ends: the server test plug-in answers the login itself, while users, channel rights
// and view groups are real rows. The tests prepare rows through m_db and read the outcome back
// through m_system, CClient or plain SQL.
class FirstLogin : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        // As the client connects before any login: the pre-login account,
        // which may write the first administrator of an empty system.
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        m_system = CSystemInfo::GetInstence();
    }
    void TearDown() override
    {
        // The base closes the dialog and logs the client out while the configuration singleton
        // still exists; only then is the singleton released.
        LoginFixture::TearDown();
        CSystemInfo::ReleaseInstence();
    }

    // Channels of the installation, written as its server would.
    void addChannels(int count)
    {
        // Row i becomes channel "ch-i" with number i on device "dev-1", so addChannels(2) writes
        // the "ch-0" and "ch-1" that the rights are compared with later.
        for (int i = 0; i < count; ++i) {
            ASSERT_GE(m_db.admin().Execute(m_db.name(), "INSERT INTO channel (Guid, Device_Guid, Num) VALUES ('ch-" +
                                                            std::to_string(i) + "', 'dev-1', " + std::to_string(i) + ")"),
                      0);
        }
    }

    // The value is fetched by the column name "v", so each query passed in has to alias its column
    // to that.
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }

    testing_support::ScratchDatabase m_db;
    // Borrowed from the singleton, not owned: valid from SetUp until TearDown releases it.
    CSystemInfo* m_system = nullptr;
};

} // namespace

TEST_F(FirstLogin, EmptyUserTableAddsTheAdministratorAndLogsIn)
{
    // The channels must exist before "Add" is clicked, because the rights are written per channel:
    // two channels here, two rights records below.
    addChannels(2);
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::NormalStart);
    EXPECT_TRUE(repeatField(d)->isVisible());
    EXPECT_EQ("Add", connectButton(d)->text());
    EXPECT_FALSE(rememberBox(d)->isVisible());
    EXPECT_FALSE(autoLoginBox(d)->isVisible());
    // The guide flag is already set once the dialog has opened, before any user is added.
    EXPECT_TRUE(ClientParams(m_places.paramsFolder).showGuide());

    // The stand-in server logs its own user in; his account is the one the
    // server host would make at that login.
    m_db.accountFor("user-1", "s3cret", QD_USER_SUPER);
    repeatField(d)->setText("other");
    login(d, " admin ", " s3cret ");
    EXPECT_EQ(QStringList{"Password is not matched!"}, boxes.texts);
    // The refused repetition must stop everything before the first write, so the table is still
    // empty.
    EXPECT_EQ(0, m_system->GetUserCount());

    // Trimmed once: the stored administrator is the one that logs in.
    repeatField(d)->setText("s3cret ");
    // Clicked directly and not through login(), so the blanks typed before stay in the fields: "
    // s3cret " and "s3cret " match only because both are trimmed to "s3cret".
    connectButton(d)->click();
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    // Still just the box of the mismatch; the successful attempt opened none.
    EXPECT_EQ(1, boxes.texts.size());

    __tagQdUserInfoList* users = m_system->GetUserInfo(405, nullptr, 0, false);
    ASSERT_NE(nullptr, users);
    ASSERT_EQ(1, users->count);
    // Copied by value because the list is released on the next line and the checks below go on
    // reading the user.
    const __tagQdUserInfo user = users->items[0];
    m_system->ReleaseUserInfo(users);
    const std::string guid = qd::readText(user.guid);
    EXPECT_EQ(36u, guid.size());
    EXPECT_EQ("admin", qd::readText(user.userName));
    EXPECT_EQ(1, user.userType);
    EXPECT_EQ(guid, qd::readText(user.rights.userGuid));
    // The six user rights are consecutive bytes starting at SharedViews, and serverUser fills them
    // in the same way. A field put between them would shift what is compared here.
    const uint8_t* userRights = &user.rights.SharedViews;
    EXPECT_EQ((std::vector<uint8_t>(6, 1)), std::vector<uint8_t>(userRights, userRights + 6));

    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, guid);
    __tagQdUserChannelRightsList* rights = CClient::GetInstence()->GetChannelRightsParam(505, &key, 0, false);
    ASSERT_NE(nullptr, rights);
    ASSERT_EQ(2, rights->count);
    // Sets drop duplicates, so a size of 2 proves that the two records have different guids and
    // that no channel was given its rights twice.
    std::set<std::string> recordGuids;
    std::set<std::string> channels;
    for (int i = 0; i < rights->count; ++i) {
        const __tagQdUserChannelRights& r = rights->items[i];
        recordGuids.insert(qd::readText(r.guid));
        channels.insert(qd::readText(r.channelGuid));
        const uint8_t* flags = &r.Access;
        EXPECT_EQ((std::vector<uint8_t>(19, 1)), std::vector<uint8_t>(flags, flags + 19));
    }
    CClient::GetInstence()->ReleaseChannelRightsList(rights);
    EXPECT_EQ(2u, recordGuids.size());
    EXPECT_EQ((std::set<std::string>{"ch-0", "ch-1"}), channels);

    // The checks walk down the chain, each guid found feeding the next query: view group by user,
    // group by view group, view by group, items by view.
    const std::string viewGroup = scalar("SELECT Guid AS v FROM viewgroupinfo WHERE UserGuid='" + guid + "'");
    ASSERT_FALSE(viewGroup.empty());
    EXPECT_EQ("Private", scalar("SELECT Name AS v FROM viewgroupinfo WHERE Guid='" + viewGroup + "'"));
    EXPECT_EQ("3", scalar("SELECT ViewGroupType AS v FROM viewgroupinfo WHERE Guid='" + viewGroup + "'"));
    EXPECT_EQ("admin", scalar("SELECT LastModifiedUser AS v FROM viewgroupinfo WHERE Guid='" + viewGroup + "'"));
    const std::string group = scalar("SELECT GroupGuid AS v FROM groupinfo WHERE ViewGroupInfoGuid='" + viewGroup + "'");
    EXPECT_EQ("Default", scalar("SELECT DisplayName AS v FROM groupinfo WHERE GroupGuid='" + group + "'"));
    const std::string view = scalar("SELECT ViewGuid AS v FROM viewinfo WHERE GroupGuid='" + group + "'");
    EXPECT_EQ("Default(2x2)", scalar("SELECT DisplayName AS v FROM viewinfo WHERE ViewGuid='" + view + "'"));
    EXPECT_EQ("1", scalar("SELECT ViewLayoutType AS v FROM viewinfo WHERE ViewGuid='" + view + "'"));
    EXPECT_EQ("4", scalar("SELECT COUNT(*) AS v FROM viewitem WHERE ViewInfoGuid='" + view + "'"));
    // Four items with the sum 6 fit the numbers 0 to 3; counting from 1 would give 10.
    EXPECT_EQ("6", scalar("SELECT SUM(ItemNumber) AS v FROM viewitem WHERE ViewInfoGuid='" + view + "'"));

    EXPECT_FALSE(QFile::exists(loginFile())) << "the first login writes no login.db";
    EXPECT_TRUE(native()->contains("normal/last_user"));
}

TEST_F(FirstLogin, UsersPresentMeanAnOrdinaryLogin)
{
    __tagQdUserInfo user = serverUser("someone", {1, 1, 1, 1, 1, 1});
    // serverUser zeroes the record and sets no type, so the type has to be given before the user
    // is stored.
    user.userType = QD_USER_SUPER;
    ASSERT_TRUE(testing_support::storeUser(m_db, user));
    // Not even the first administrator's path is open to the pre-login
    // account now.
    __tagQdUserInfo second = serverUser("second", {1, 1, 1, 1, 1, 1});
    // serverUser gives everyone the guid "user-1". With a guid of its own, the second user cannot
    // be refused merely for clashing with the stored one.
    qd::writeText(second.guid, "user-2");
    qd::writeText(second.password, "pw");
    second.userType = QD_USER_SUPER;
    EXPECT_EQ(-1, m_system->SetUserInfo(401, &second, 1));
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    EXPECT_FALSE(repeatField(d)->isVisible());
    EXPECT_EQ("Connect", connectButton(d)->text());
    EXPECT_FALSE(ClientParams(m_places.paramsFolder).showGuide());
    EXPECT_TRUE(boxes.texts.isEmpty());
}
