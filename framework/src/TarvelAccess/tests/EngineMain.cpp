#include "EngineFixture.h"

namespace {
// The shared test main runs the tests; this starts the plug-in around them.
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new tarvel_test::PluginEnvironment());
} // namespace
