// Releases the service locator, and everything it made, once a test
// program's tests have run.
#include "YqLogic.h"

#include <gtest/gtest.h>

namespace {

class LocatorRelease : public ::testing::Environment {
public:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new LocatorRelease);

} // namespace
