// Registering, looking up and unregistering plug-in libraries through the
// plain entry points, with the log lines each failure writes.
#include "TestSupport.h"

#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

using namespace basedefs_test;

namespace {

// Gives each test a registry of its own. The log capture is a member, so it is in place before
// SetUp and outlasts TearDown.
class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_handle = Alloc_JW_PLUGIN_MANAGER(); }
    void TearDown() override
    {
        // Freeing the manager does not unload its libraries, so each id is unregistered first; a
        // library left behind would upset the test that checks for unloading. The range 0 to 15
        // covers the ids used with this fixture, the highest being 9, and an unused id just
        // returns -1.
        for (unsigned int id = 0; id < 16; ++id)
            UnRegisterPluginLibrary(m_handle, id);
        Free_JW_PLUGIN_MANAGER(m_handle);
    }

    // Calls the plug-in through the registry. 0 can stand for "not found" because the plug-ins
    // answer 42 and 7.
    int answerOf(unsigned int id)
    {
        auto answer = reinterpret_cast<AnswerFn>(FindPluginFunction(m_handle, id, "QdTestAnswer"));
        return answer != nullptr ? answer() : 0;
    }

    JW_PLUGIN_MANAGER* m_handle = nullptr;
    LogCapture m_log;
};

// One row of the sequence below: a call, its result and what the id answers afterwards.
struct Step {
    const char* what;
    bool registering;  // else unregistering
    unsigned int id;
    std::string path;
    int result;
    int answerAfter;  // QdTestAnswer of the id afterwards; 0: not found
    std::string logFunction;  // empty: no log line
    std::string logText;      // whole text, or its start when loaderError
    bool loaderError;
};

TEST_F(PluginManagerTest, RegistrationSequenceGivesResultsAndLogLines)
{
    // The order matters, as each row starts from the registry the rows before it left. Id 1 holds
    // alpha (42), keeps it when beta is refused (42), is emptied (0), takes beta (7) and is
    // emptied again (0).
    const Step steps[] = {
        {"first registration loads", true, 1, alphaPath(), 1, 42, "", "", false},
        {"id in use is refused and names the loaded file", true, 1, betaPath(), -1, 42, "RegisterPluginLibrary",
         "Register Failed ID has existed 1 " + alphaPath() + "\n", false},
        {"text file with a library name", true, 2, notAPluginPath(), -1, 0, "RegisterPlugin",
         "Cannot Load Plugin:" + notAPluginPath() + ", Error:", true},
        {"id is free again after a failed load", true, 2, betaPath(), 1, 7, "", "", false},
        {"file that does not exist", true, 3, missingPath(), -1, 0, "RegisterPlugin",
         "Cannot Load Plugin:" + missingPath() + ", Error:", true},
        {"unregister", false, 1, "", 1, 0, "", "", false},
        {"re-register the id with another library", true, 1, betaPath(), 1, 7, "", "", false},
        {"unregister again", false, 1, "", 1, 0, "", "", false},
        {"unregister an id no longer registered", false, 1, "", -1, 0, "", "", false},
        {"unregister an id never registered", false, 9, "", -1, 0, "", "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int result = step.registering ? RegisterPluginLibrary(m_handle, step.id, step.path.c_str())
                                      : UnRegisterPluginLibrary(m_handle, step.id);
        EXPECT_EQ(result, step.result);
        // Asking an id without a registration writes no log line, so this lookup adds nothing to
        // the lines checked next.
        EXPECT_EQ(answerOf(step.id), step.answerAfter);

        std::vector<LogLine> lines = m_log.take();
        if (step.logFunction.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Fatal, because lines[0] is read straight after.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, 300);
        EXPECT_EQ(lines[0].function, step.logFunction);
        if (step.loaderError) {
            EXPECT_TRUE(startsWith(lines[0].text, step.logText)) << lines[0].text;
            // The extra 1 is the closing newline, so at least one character of loader text must
            // stand between the prefix and it.
            EXPECT_GT(lines[0].text.size(), step.logText.size() + 1) << "loader error text missing";
            EXPECT_EQ(lines[0].text.back(), '\n');
        } else {
            EXPECT_EQ(lines[0].text, step.logText);
        }
    }
}

TEST_F(PluginManagerTest, RefusedDuplicateLeavesLibraryAndCacheAsTheyWere)
{
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 1, alphaPath().c_str()), 1);
    void* answer = FindPluginFunction(m_handle, 1, "QdTestAnswer");
    ASSERT_NE(answer, nullptr);
    // Puts a miss into the cache next to the hit; taking its one line here leaves the log empty
    // for the checks after the refusal.
    EXPECT_EQ(FindPluginFunction(m_handle, 1, "QdNope"), nullptr);
    ASSERT_EQ(m_log.take().size(), 1u);

    EXPECT_EQ(RegisterPluginLibrary(m_handle, 1, betaPath().c_str()), -1);
    m_log.take();

    // The same address as before shows that alpha was neither replaced nor loaded elsewhere.
    EXPECT_EQ(FindPluginFunction(m_handle, 1, "QdTestAnswer"), answer);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(answer)(), 42);
    // The cached miss is still there: no second lookup, no second line.
    EXPECT_EQ(FindPluginFunction(m_handle, 1, "QdNope"), nullptr);
    EXPECT_TRUE(m_log.take().empty());
}

TEST_F(PluginManagerTest, MissingEntryPointIsLoggedOncePerRegistration)
{
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 4, betaPath().c_str()), 1);
    // Each round ends by registering id 4 anew, so the second one expects the miss to be logged
    // again. TearDown removes the last registration.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first registration" : "after re-registering");
        EXPECT_EQ(FindPluginFunction(m_handle, 4, "QdTestName"), nullptr);
        std::vector<LogLine> lines = m_log.take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, 300);
        EXPECT_EQ(lines[0].function, "FindPluginFunction");
        EXPECT_TRUE(startsWith(lines[0].text, "Cannot Found Function:QdTestName, Error:")) << lines[0].text;
        // The name first stands at position 22, after "Cannot Found Function:". A search from 30
        // starts inside that first occurrence and so can match only a second one, in the loader's
        // text.
        EXPECT_NE(lines[0].text.find("QdTestName", 30), std::string::npos) << "loader error names the symbol";

        EXPECT_EQ(FindPluginFunction(m_handle, 4, "QdTestName"), nullptr);
        EXPECT_EQ(FindPluginFunction(m_handle, 4, "QdTestName"), nullptr);
        EXPECT_TRUE(m_log.take().empty());

        // A new registration starts with an empty cache.
        ASSERT_EQ(UnRegisterPluginLibrary(m_handle, 4), 1);
        ASSERT_EQ(RegisterPluginLibrary(m_handle, 4, betaPath().c_str()), 1);
    }
}

TEST_F(PluginManagerTest, BadHandleUnknownIdAndNullNameAnswerWithoutLog)
{
    // malloc leaves the memory unset, so the null manager has to be written before the cell is
    // used. The cell ends with Free_JW_PLUGIN_MANAGER below, not with a free here.
    auto* emptyCell = static_cast<JW_PLUGIN_MANAGER*>(std::malloc(sizeof(JW_PLUGIN_MANAGER)));
    emptyCell->manager = nullptr;
    for (JW_PLUGIN_MANAGER* bad : {static_cast<JW_PLUGIN_MANAGER*>(nullptr), emptyCell}) {
        SCOPED_TRACE(bad == nullptr ? "null handle" : "cell without manager");
        EXPECT_EQ(RegisterPluginLibrary(bad, 1, alphaPath().c_str()), -1);
        EXPECT_EQ(UnRegisterPluginLibrary(bad, 1), -1);
        EXPECT_EQ(FindPluginFunction(bad, 1, "QdTestAnswer"), nullptr);
    }
    Free_JW_PLUGIN_MANAGER(emptyCell);
    Free_JW_PLUGIN_MANAGER(nullptr);

    EXPECT_EQ(FindPluginFunction(m_handle, 5, "QdTestAnswer"), nullptr);
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 5, alphaPath().c_str()), 1);
    EXPECT_EQ(FindPluginFunction(m_handle, 5, nullptr), nullptr);
    EXPECT_EQ(answerOf(5), 42);
    // One check at the end covers every call above, since nothing took the log in between.
    EXPECT_TRUE(m_log.take().empty());
}

TEST_F(PluginManagerTest, UnregisteringTheLastRegistrationUnloadsTheLibrary)
{
    // Two ids share one library file, so it has to stay until both are gone.
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 6, betaPath().c_str()), 1);
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 7, betaPath().c_str()), 1);
    ASSERT_EQ(UnRegisterPluginLibrary(m_handle, 6), 1);
    EXPECT_EQ(answerOf(7), 7) << "the other registration keeps its library";
    ASSERT_EQ(UnRegisterPluginLibrary(m_handle, 7), 1);
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
    // process, so null proves it has left.
    void* stillLoaded = dlopen(betaPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stillLoaded, nullptr);
    // A handle returned here counts as one more reference, which has to be given back.
    if (stillLoaded != nullptr)
        dlclose(stillLoaded);
}

// Works without the fixture because the handle is freed halfway. The function and the "alpha" text
// it returns both lie in the library, so the call works only while that stays loaded.
TEST(PluginManagerFreeTest, FreeingTheManagerLeavesRegisteredLibrariesCallable)
{
    JW_PLUGIN_MANAGER* handle = Alloc_JW_PLUGIN_MANAGER();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(RegisterPluginLibrary(handle, 1, alphaPath().c_str()), 1);
    auto name = reinterpret_cast<NameFn>(FindPluginFunction(handle, 1, "QdTestName"));
    ASSERT_NE(name, nullptr);
    Free_JW_PLUGIN_MANAGER(handle);
    EXPECT_STREQ(name(), "alpha");
}

// One thread asking several registries for the same id and name, as they
// come and go (a freed registry's memory may serve the next one): each
// answers from its own table.
TEST(PluginManagerFreeTest, RegistriesOfOneThreadAnswerEachFromItsOwnTable)
{
    auto answerOf = [](JW_PLUGIN_MANAGER* handle) {
        auto answer = reinterpret_cast<AnswerFn>(FindPluginFunction(handle, 1, "QdTestAnswer"));
        return answer != nullptr ? answer() : 0;
    };
    JW_PLUGIN_MANAGER* alpha = Alloc_JW_PLUGIN_MANAGER();
    JW_PLUGIN_MANAGER* beta = Alloc_JW_PLUGIN_MANAGER();
    ASSERT_EQ(RegisterPluginLibrary(alpha, 1, alphaPath().c_str()), 1);
    ASSERT_EQ(RegisterPluginLibrary(beta, 1, betaPath().c_str()), 1);
    // Switching registries on every call would expose an answer remembered by id and name alone:
    // alpha's 42 would turn up for beta.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(answerOf(alpha), 42) << round;
        EXPECT_EQ(answerOf(beta), 7) << round;
    }
    UnRegisterPluginLibrary(alpha, 1);
    Free_JW_PLUGIN_MANAGER(alpha);
    // The libraries alternate so that neighbours differ: alpha (42) was just freed, then the
    // rounds expect 7, 42, 7, 42. An answer kept from a freed registry at the same address would
    // be the wrong number.
    for (int round = 0; round < 4; ++round) {
        JW_PLUGIN_MANAGER* next = Alloc_JW_PLUGIN_MANAGER();
        // Both functions return by value; binding the result to a const reference keeps the string
        // alive for the round.
        const std::string& path = round % 2 == 0 ? betaPath() : alphaPath();
        ASSERT_EQ(RegisterPluginLibrary(next, 1, path.c_str()), 1);
        EXPECT_EQ(answerOf(next), round % 2 == 0 ? 7 : 42) << round;
        UnRegisterPluginLibrary(next, 1);
        // Asked before the free, while the handle is still valid: the answer found a moment ago
        // must be gone with its registration.
        EXPECT_EQ(answerOf(next), 0) << round;
        Free_JW_PLUGIN_MANAGER(next);
    }
    // Beta's registry lived through all the rounds and must be untouched by them.
    EXPECT_EQ(answerOf(beta), 7);
    UnRegisterPluginLibrary(beta, 1);
    Free_JW_PLUGIN_MANAGER(beta);
}

}  // namespace
