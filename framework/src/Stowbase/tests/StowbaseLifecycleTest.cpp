// Lifecycle of the service object: Initialize, GetStowbaseObject, Cleanup.
#include "ServiceFixture.h"

#include <Logsmith/Logsmith.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using stowbase::DB_CONNECTION_PROPERTY;
using stowbase::Stowbase;

namespace {

// Checks how the one process-wide service object is created, shared and destroyed, then how raw
// statements and the value helpers answer. The lifecycle tests start with a Cleanup because the
// object outlives a test and an earlier one may have left it behind. LogCapture stores log lines
// as level|function|text and counts exact matches; its hook holds a pointer to the capture, so the
// destructor has to remove the hook before the lines go away.
class LogCapture {
public:
    LogCapture()
    {
        Logsmith::SetCaptureHook([this](int level, const std::string& function, const std::string& text) {
            // count takes the same lock, so a line logged from another thread cannot change the
            // vector while it is walked.
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.push_back(std::to_string(level) + "|" + function + "|" + text);
        });
    }
    ~LogCapture() { Logsmith::SetCaptureHook({}); }
    int count(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (const auto& l : m_lines)
            n += l == line ? 1 : 0;
        return n;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

const std::string kInitError = "300|Initialize|db Initialize error!";

TEST(StowbaseLifecycle, DefaultsAndNoObjectBeforeInitialize)
{
    // This first call may or may not find an object, so its answer is not checked; the two below
    // run with nothing left and must still give 1.
    Stowbase::Cleanup();
    EXPECT_EQ(nullptr, Stowbase::GetStowbaseObject());
    EXPECT_EQ(1, Stowbase::Cleanup());
    EXPECT_EQ(1, Stowbase::Cleanup());
    DB_CONNECTION_PROPERTY p;
    EXPECT_EQ("", p.host);
    EXPECT_EQ(3306, p.port);
    EXPECT_EQ(5u, p.initArg1);
    EXPECT_EQ(10u, p.initArg2);
    EXPECT_TRUE(p.initFlag1);
    EXPECT_TRUE(p.initFlag2);
}

TEST(StowbaseLifecycle, ClosedPortGivesMinusOneOnceAndKeepsTheObject)
{
    Stowbase::Cleanup();
    LogCapture log;
    // Nothing is expected to listen on port 1, so connecting fails without a server.
    DB_CONNECTION_PROPERTY closed("127.0.0.1", 1, "tarvel", "x", "first", 2, 2, true, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, Stowbase::Initialize(closed));
    EXPECT_EQ("Stowbase::Initialize\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, log.count(kInitError));
    Stowbase* service = Stowbase::GetStowbaseObject();
    ASSERT_NE(nullptr, service);
    // Its operations still run and pass the connection's failure on.
    EXPECT_EQ(-1, service->Execute("delete from device"));
    EXPECT_EQ(nullptr, service->QueryDevice(""));

    // Just the database name differs from the first settings, so getDBName tells which of the two
    // the object kept.
    DB_CONNECTION_PROPERTY other("127.0.0.1", 1, "tarvel", "x", "second", 2, 2, true, true);
    testing::internal::CaptureStdout();
    // The answer 1 means that an object exists, not that its connection works.
    EXPECT_EQ(1, Stowbase::Initialize(other));
    EXPECT_EQ("Stowbase::Initialize\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, log.count(kInitError)) << "a later Initialize neither retries nor logs";
    EXPECT_EQ(service, Stowbase::GetStowbaseObject());
    EXPECT_EQ("first", service->getDBName());
    EXPECT_EQ(1, Stowbase::Cleanup());
    EXPECT_EQ(nullptr, Stowbase::GetStowbaseObject());
}

TEST(StowbaseLifecycle, SharedHoldsKeepTheObjectUntilTheLastIsGivenBack)
{
    Stowbase::Cleanup();
    DB_CONNECTION_PROPERTY closed("127.0.0.1", 1, "tarvel", "x", "first", 2, 2, true, true);
    testing::internal::CaptureStdout();
    // A failed connection still leaves an object and counts as a hold, so two releases are needed
    // after the -1 and the 1.
    EXPECT_EQ(-1, Stowbase::AcquireShared(closed));
    EXPECT_EQ(1, Stowbase::AcquireShared(closed)) << "the second holder finds the object";
    Stowbase* service = Stowbase::GetStowbaseObject();
    ASSERT_NE(nullptr, service);
    EXPECT_EQ(1, Stowbase::ReleaseShared());
    EXPECT_EQ(service, Stowbase::GetStowbaseObject()) << "one holder left";
    EXPECT_EQ(1, Stowbase::ReleaseShared());
    EXPECT_EQ(nullptr, Stowbase::GetStowbaseObject());

    // A Cleanup drops every hold; a release without holds cleans up too.
    EXPECT_EQ(-1, Stowbase::AcquireShared(closed));
    EXPECT_EQ(1, Stowbase::AcquireShared(closed));
    EXPECT_EQ(1, Stowbase::Cleanup());
    // The -1 proves that Cleanup removed the object despite two open holds, as an existing one
    // would give 1. Initialize takes no hold, so the release below runs without any.
    EXPECT_EQ(-1, Stowbase::Initialize(closed));
    EXPECT_EQ(1, Stowbase::ReleaseShared());
    EXPECT_EQ(nullptr, Stowbase::GetStowbaseObject());
    // Ends the capture begun at the top; GoogleTest allows one stdout capture at a time.
    testing::internal::GetCapturedStdout();
}

class StowbaseRaw : public ServiceFixture {};

TEST_F(StowbaseRaw, RawStatementsPassTheConnectionAnswerOn)
{
    EXPECT_EQ(m_db.name(), m_service->getDBName());
    EXPECT_EQ(3, m_service->Insert("insert into archiveInfo (Guid, ArchiveTime) values ('a','1'),('b','2'),('c','3')"));
    EXPECT_EQ(2, m_service->Execute("delete from archiveInfo where Guid <> 'a'"));
    EXPECT_EQ(-1, m_service->Update("update nothing set x = 1"));
    std::deque<std::string> batch = {"update archiveInfo set ArchiveTime = '9'", "delete from archiveInfo where Guid = 'x'"};
    // The 2 counts statements, not rows: the first changes the one row left, the second matches
    // none.
    EXPECT_EQ(2, m_service->Update(batch));
    stowaccess::ResultSet* rs = m_service->Query("select ArchiveTime from archiveInfo");
    ASSERT_NE(nullptr, rs);
    ASSERT_TRUE(rs->next());
    std::string time;
    rs->getString("ArchiveTime", time);
    EXPECT_EQ("9", time);
    EXPECT_EQ(0, Stowbase::ReleaseResulitSet(rs));
}

TEST_F(StowbaseRaw, CleanupThenInitializeTakesTheNewSettings)
{
    // Without this Cleanup, Initialize would keep the old object and its name. Afterwards the
    // object has to be fetched again.
    EXPECT_EQ(1, Stowbase::Cleanup());
    const auto& s = m_db.settings();
    DB_CONNECTION_PROPERTY next(s.host, static_cast<int>(s.port), s.user, s.password, "another_name", 5, 10, true, true);
    EXPECT_EQ(1, Stowbase::Initialize(next));
    ASSERT_NE(nullptr, Stowbase::GetStowbaseObject());
    EXPECT_EQ("another_name", Stowbase::GetStowbaseObject()->getDBName());
}

TEST(StowbaseValues, DecimalTextsAndGuids)
{
    EXPECT_EQ("0", stowbase::Itostr(0));
    // The smallest int has no positive counterpart, so a conversion that simply negates first
    // would break here.
    EXPECT_EQ("-2147483648", stowbase::Itostr(INT32_MIN));
    EXPECT_EQ("4294967295", stowbase::Uitostr(4294967295u));
    testing::internal::CaptureStdout();
    std::string a = stowbase::getGuid();
    std::string b = stowbase::getGuid();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a + "\n" + b + "\n", printed);
    ASSERT_EQ(36u, a.size());
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
    for (size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ('-', a[dash]);
    EXPECT_NE(a, b);
}

}  // namespace
