// Counts how often the registry asks the loader for an entry point. This
// program defines dlsym itself: the registry's calls land here, are counted
// for the test plug-ins' names and handed on to the C library's dlsym.
#include "TestSupport.h"

#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_lookups{0};

using DlsymFn = void* (*)(void*, const char*);

DlsymFn realDlsym()
{
    static DlsymFn real = reinterpret_cast<DlsymFn>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
    return real;
}

}  // namespace

extern "C" void* dlsym(void* handle, const char* name)
{
    if (std::strncmp(name, "QdTest", 6) == 0)
        ++g_lookups;
    return realDlsym()(handle, name);
}

namespace {

using namespace basedefs_test;

class LookupCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_handle = Alloc_JW_PLUGIN_MANAGER();
        ASSERT_EQ(RegisterPluginLibrary(m_handle, 1, alphaPath().c_str()), 1);
        ASSERT_EQ(RegisterPluginLibrary(m_handle, 2, betaPath().c_str()), 1);
    }
    void TearDown() override
    {
        UnRegisterPluginLibrary(m_handle, 1);
        UnRegisterPluginLibrary(m_handle, 2);
        Free_JW_PLUGIN_MANAGER(m_handle);
    }

    // Loader calls made by `lookups` lookups of name under id.
    int loaderCallsFor(unsigned int id, const char* name, int lookups, void** answer)
    {
        int before = g_lookups.load();
        for (int i = 0; i < lookups; ++i) {
            void* address = FindPluginFunction(m_handle, id, name);
            if (i == 0)
                *answer = address;
            EXPECT_EQ(address, *answer) << "lookup " << i << " answered differently";
        }
        return g_lookups.load() - before;
    }

    JW_PLUGIN_MANAGER* m_handle = nullptr;
};

TEST_F(LookupCountTest, EachNameCostsOneLoaderCallPerRegistration)
{
    ASSERT_NE(realDlsym(), nullptr);
    void* answer = nullptr;
    EXPECT_EQ(loaderCallsFor(1, "QdTestAnswer", 5, &answer), 1);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(answer)(), 42);

    void* missing = nullptr;
    EXPECT_EQ(loaderCallsFor(2, "QdTestName", 4, &missing), 1);
    EXPECT_EQ(missing, nullptr);

    // Each registration has its own cache, even for the same name.
    EXPECT_EQ(loaderCallsFor(2, "QdTestAnswer", 3, &answer), 1);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(answer)(), 7);

    // Nothing asked of an id that is not there or with no name.
    EXPECT_EQ(loaderCallsFor(3, "QdTestAnswer", 2, &answer), 0);
    EXPECT_EQ(FindPluginFunction(m_handle, 1, nullptr), nullptr);

    // A new registration asks again.
    ASSERT_EQ(UnRegisterPluginLibrary(m_handle, 1), 1);
    ASSERT_EQ(RegisterPluginLibrary(m_handle, 1, alphaPath().c_str()), 1);
    EXPECT_EQ(loaderCallsFor(1, "QdTestAnswer", 3, &answer), 1);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(answer)(), 42);
}

}  // namespace
