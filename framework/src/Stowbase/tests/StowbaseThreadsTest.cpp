// One service object used from eight threads at once: queries, updates and
// numbered inserts into the same table (run under ThreadSanitizer as well).
#include "ServiceFixture.h"
#include "UserCamerasDao.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
