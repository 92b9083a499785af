/*
 * Turns the running test's suite and name into a folder under the work directory, and file names
 * into paths inside it. An empty string carries a failure from folder() through path() to the
 * caller.
 */
#include "Artefacts.h"
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace wardex_testing {

namespace {

// Parameterised tests are named "Prefix/Suite" and "Test/0".
std::string fileNameOf(std::string name)
{
    // "Prefix/Suite.Test/0" becomes "Prefix_Suite.Test_0", one folder and not three nested ones.
    for (char& c : name) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return name;
}

} // namespace

std::string Artefacts::folder()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    std::filesystem::path folder = std::filesystem::path(testing_support::workDir()) / "artefacts" / fileNameOf(name);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return {};
    return folder.string();
}

std::string Artefacts::path(const std::string& name)
{
    std::string base = folder();
    return base.empty() ? std::string() : base + "/" + name;
}

} // namespace wardex_testing
