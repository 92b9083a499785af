// Shared registries, sequence numbers, the pending table and its expiry.
#include "EngineFixture.h"

#include <Logsmith/Logsmith.h>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

// Collects expiry reports. The user pointer is the address of a ResultLog pointer, not of the log
// itself, so that pointer variable must stay alive as long as a record may still report.
struct ResultLog {
    std::mutex mutex;
    std::vector<std::pair<int, int>> results; // result, request type
    std::vector<void*> users;
    // Passed to the engine as a void*, so the compiler can't check the signature: it must match
    // the type the engine casts back to.
    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData*, void* user)
    {
        auto* self = *static_cast<ResultLog**>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(result.result, result.requestType);
        self->users.push_back(user);
        return 0;
    }
};

// A global, because SearchCallback ignores its user pointer. Reset it before counting.
int g_searchNulls = 0;
int SearchCallback(__tagQdRecordParam* records, void*)
{
    if (records == nullptr)
        ++g_searchNulls;
    return 0;
}

} // namespace

TEST(RegistryTest, TokensAndOwners)
{
    KeyManage* keys = KeyManage::GetObject();
    int duplicates = 0;
    // Duplicates are recognised by the name of the logging function, so renaming AddToken or
    // AddUser breaks this count.
    Logsmith::SetCaptureHook([&](int, const std::string& function, const std::string&) {
        duplicates += function == "AddToken" || function == "AddUser" ? 1 : 0;
    });
    keys->AddToken("k", "first");
    keys->AddToken("k", "second");
    EXPECT_EQ(keys->GetToken("k"), "second");
    keys->UpdateToken("absent", "x");
    EXPECT_FALSE(keys->ExistToken("absent"));
    EXPECT_EQ(keys->RemoveToken("absent"), 0);
    // The registries are shared across tests, so what is added here is also removed.
    keys->RemoveToken("k");
    EXPECT_EQ(keys->GetToken("k"), "");

    Users* users = Users::GetObject();
    int a = 0;
    users->AddUser(&a);
    users->AddUser(&a);
    // One removal is enough after two adds: owners are not counted.
    users->RemoveUser(&a);
    EXPECT_FALSE(users->ExistUser(&a));
    Logsmith::SetCaptureHook({});
    // One from the second AddToken, one from the second AddUser.
    EXPECT_EQ(duplicates, 2);
}

TEST_F(EngineTest, SequenceNumbersWrapAndSkipPending)
{
    TarvelImplment* engine = NewEngine();
    EXPECT_EQ(engine->GetSeqNum(), 2u); // a fresh engine starts at 1
    engine->SetSeqNum(0xFFFFFFFEu);
    __TagMessgeParm record;
    record.kind = OPERATOR_PTZCONTROL;
    ASSERT_EQ(engine->InsertMsg(0xFFFFFFFFu, record), 0);
    // A number that is already pending is refused, not overwritten.
    EXPECT_EQ(engine->InsertMsg(0xFFFFFFFFu, record), -1);
    EXPECT_EQ(engine->GetSeqNum(), 0xFFFFFFFFu);
    // After the largest value the counter goes on at 1, leaving out 0.
    EXPECT_EQ(engine->GetSeqNum(), 1u);
    // An unknown number yields a record of kind 0, while deleting it reports -1.
    EXPECT_EQ(engine->GetMsg(12345).kind, 0);
    EXPECT_EQ(engine->DelMsg(12345), -1);
}

TEST_F(EngineTest, ExpiryReportsOnePerSweepLowestFirstByKind)
{
    TarvelImplment* engine = NewEngine();
    ResultLog log;
    ResultLog* self = &log;
    long now = EngineClock::Now();
    struct Row {
        unsigned int seq;
        int kind;
        int reqtype;
        bool reported;
    };
    // Kinds that report, kinds removed silently, and the two list kinds
    // that report like their siblings.
    const Row rows[] = {
        {10, OPERATOR_GETSERVERINFO, 805, true},   {11, OPERATOR_PTZCONTROL, 0, false},
        {12, OPERATOR_GETUSERDEVICELIST, 5, true}, {13, OPERATOR_SEARCHHISTORYALARM, 1301, true},
        {14, OPERATOR_ADDDEVICE, 1, true},         {15, OPERATOR_MANUALRECORD, 0, false},
        {16, OPERATOR_PLAYBACKCTRL, 0, false},     {17, OPERATOR_SETEMAPINFO, 1201, true},
    };
    // All rows get the same send time, so only the sequence number can decide the order of the
    // reports.
    for (const Row& row : rows) {
        __TagMessgeParm record;
        record.kind = row.kind;
        record.reqtype = row.reqtype;
        record.cbfun = row.reported ? reinterpret_cast<void*>(&ResultLog::Callback) : nullptr;
        record.userdata = &self;
        record.sendtime = static_cast<int>(now);
        engine->InsertMsg(row.seq, record);
    }
    __TagMessgeParm search;
    search.kind = OPERATOR_SEARCHRECORD;
    search.cbfun = reinterpret_cast<void*>(&SearchCallback);
    search.sendtime = static_cast<int>(now);
    engine->InsertMsg(9, search);

    // At 29 s nothing is overdue: the eight rows and the search are all still pending.
    Advance(29);
    engine->CheckDelay();
    EXPECT_EQ(engine->PendingCount(), 9u);
    // Now 31 s have passed, over the limit for the rows.
    Advance(2);
    std::vector<int> reported;
    // One sweep per row, since a sweep reports a single expiry. Silent kinds use up a sweep too.
    for (size_t i = 0; i < std::size(rows); ++i)
        engine->CheckDelay();
    EXPECT_EQ(engine->PendingCount(), 1u); // the search waits 60 s
    // Five of the eight rows report: 10, 12, 13, 14 and 17, in that order, each with result -1 and
    // its own request type.
    ASSERT_EQ(log.results.size(), 5u);
    EXPECT_EQ(log.results[0], std::make_pair(-1, 805));
    EXPECT_EQ(log.results[1], std::make_pair(-1, 5));
    EXPECT_EQ(log.results[2], std::make_pair(-1, 1301));
    EXPECT_EQ(log.results[3], std::make_pair(-1, 1));
    EXPECT_EQ(log.results[4], std::make_pair(-1, 1201));
    // 61 s in total, just over the search's limit. Its expiry reaches the callback as a null
    // record pointer.
    Advance(30);
    g_searchNulls = 0;
    engine->CheckDelay();
    EXPECT_EQ(g_searchNulls, 1);
    EXPECT_EQ(engine->PendingCount(), 0u);
}

TEST_F(EngineTest, SendWithoutConnectionFails)
{
    TarvelImplment engine;
    // Nothing is expected to listen on loopback port 1, so connecting fails and the send after it
    // has no connection to use.
    EXPECT_EQ(engine.Connect("127.0.0.1", 1, m_key, QD_VENDER_QUENDRA), -1);
    EXPECT_EQ(engine.SendData("x", 1), -1);
}
