// One service object used from eight threads at once: queries, updates and
// numbered inserts into the same table (run under ThreadSanitizer as well).
#include "ServiceFixture.h"
#include "IdRule.h"
#include "SqlText.h"
#include "UserCamerasDao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace stowbase;

namespace {

class StowbaseThreads : public ServiceFixture {};

TEST_F(StowbaseThreads, EightThreadsShareOneServiceObject)
{
    const int kThreads = 8;
    const int kRounds = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &failures] {
            Stowbase* s = Stowbase::GetStowbaseObject();
            for (int round = 0; round < kRounds; ++round) {
                T_Channel channel;
                channel.Guid = "t" + std::to_string(t) + "-" + std::to_string(round);
                channel.Device_Guid = "dev" + std::to_string(t);
                channel.Num = round;
                if (s->InsertChannel(&channel, 1) != 0)
                    ++failures;
                channel.DisplayName = "renamed";
                if (s->UpdateChannel(channel) != 0)
                    ++failures;
                T_CHANNEL_LIST* mine = s->QueryChannel(channel.Device_Guid, "");
                if (mine == nullptr || mine->count != round + 1)
                    ++failures;
                s->ReleaseChannelList(mine);
                T_AlarmInfo alarm;
                alarm.Guid = channel.Guid;
                alarm.ChannelGuid = channel.Guid;
                if (s->InsertAlarmInfo(alarm) != 0)
                    ++failures;
                T_AlarmInfoList* alarms = s->QueryAlarmInfo(alarm.Guid, "");
                if (alarms == nullptr || alarms->count != 1)
                    ++failures;
                s->ReleaseAlarmInfoList(alarms);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    const std::string rows = std::to_string(kThreads * kRounds);
    EXPECT_EQ(rows, scalar("select count(*) as v from channel"));
    EXPECT_EQ(rows, scalar("select count(distinct Id) as v from channel")) << "no Id handed out twice";
    EXPECT_EQ(rows, scalar("select max(Id) as v from channel"));
    EXPECT_EQ(rows, scalar("select count(*) as v from alarminfo"));
}

TEST_F(StowbaseThreads, SeparateConnectionsNeverShareAnId)
{
    // Two connections (as two processes would have) inserting into one table.
    const auto& st = m_db.settings();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            stowaccess::DataAccess access(st.host, st.port, st.user, st.password);
            if (!access.Initialize(5, 30, false, true)) {
                ++failures;
                return;
            }
            UserCamerasDao dao(&access, m_db.name());
            for (int i = 0; i < 20; ++i) {
                T_UserCameras row;
                row.Guid = "p" + std::to_string(t) + "-" + std::to_string(i);
                if (dao.InsertUserCamerasImp(&row, 1) != 0)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ("80", scalar("select count(distinct Id) as v from usercameras"));
}

// A service object of its own on the test's database, with a read time-out
// of one second.
std::unique_ptr<stowaccess::DataAccess> connect(const testing_support::MariaDbSettings& st, unsigned int timeout)
{
    std::unique_ptr<stowaccess::DataAccess> access(new stowaccess::DataAccess(st.host, st.port, st.user, st.password));
    if (!access->Initialize(5, timeout, true, true))
        access.reset();
    return access;
}

TEST_F(StowbaseThreads, AWriteSlowerThanTheReadTimeoutIsWaitedFor)
{
    Stowbase::Cleanup();
    const auto& st = m_db.settings();
    DB_CONNECTION_PROPERTY oneSecond(st.host, static_cast<int>(st.port), st.user, st.password, m_db.name(), 5, 1, true,
                                     true);
    ASSERT_EQ(1, Stowbase::Initialize(oneSecond));
    Stowbase* s = Stowbase::GetStowbaseObject();

    // Another connection holds the whole table for 2.5 s: the insert waits
    // for it well past the time-out, then stores every row.
    auto blocker = connect(st, 30);
    ASSERT_TRUE(blocker);
    ASSERT_EQ(0, blocker->Execute(m_db.name(), "start transaction"));
    stowaccess::ResultSet* held = blocker->Query(m_db.name(), "select * from viewitem for update");
    ASSERT_NE(nullptr, held);
    stowaccess::DataAccess::ReleaseResulitSet(held);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        blocker->Execute(m_db.name(), "commit");
    });
    const int kRows = 60000;
    std::vector<T_ViewItem> cells(kRows);
    for (int i = 0; i < kRows; ++i) {
        cells[i].Guid = "cell-" + std::to_string(i);
        cells[i].ViewInfoGuid = "view";
        cells[i].DisplayName = "Cell 'number' " + std::to_string(i);
    }
    EXPECT_EQ(0, s->InsertViewItem(cells.data(), kRows));
    release.join();
    EXPECT_EQ(std::to_string(kRows), scalar("select count(*) as v from viewitem"));
    EXPECT_EQ(std::to_string(kRows), scalar("select max(Id) as v from viewitem"));

    // A query that long is given up, and the next call works again (a
    // short one: reading all the rows back may itself outlast the second on
    // a loaded machine; they were counted above).
    EXPECT_EQ(nullptr, s->Query("select sleep(3)"));
    stowaccess::ResultSet* next = s->Query("select count(*) as v from viewitem");
    ASSERT_NE(nullptr, next);
    stowaccess::DataAccess::ReleaseResulitSet(next);
}

TEST_F(StowbaseThreads, ReadersGoOnWhileAnotherConnectionNumbersRows)
{
    // Another process's inserter stopped inside the numbering of groupinfo.
    auto other = connect(m_db.settings(), 30);
    ASSERT_TRUE(other);
    const std::string lock = SqlText::literal(IdRule::lockName(m_db.name(), "groupinfo"));
    ASSERT_EQ(1, other->Execute(m_db.name(), "select 1 from dual where get_lock(" + lock + ", 0) = 1"));

    Stowbase* s = m_service;
    std::atomic<int> inserted{-2};
    std::thread inserter([&] {
        T_GroupInfo group;
        group.GroupGuid = "waiting";
        inserted = s->InsertGroupInfo(group);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The same service object and the other connection both still read.
    T_GroupInfoList* none = s->QueryGroupInfo("");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->count);
    s->ReleaseGroupInfoList(none);
    EXPECT_EQ(-2, inserted.load()) << "the insert waits for the lock";
    EXPECT_EQ("0", scalar("select count(*) as v from groupinfo"));

    other->Execute(m_db.name(), "do release_lock(" + lock + ")");
    inserter.join();
    EXPECT_EQ(0, inserted.load());
    EXPECT_EQ("1", scalar("select Id as v from groupinfo where GroupGuid = 'waiting'"));
}

}  // namespace
