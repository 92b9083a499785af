/*
 * Turns three path macros, which the build must define, into strings.
 */
#include "TestPaths.h"

namespace testing_support {

std::string binDir() { return WARDEX_BIN_DIR; }
std::string sourceDir() { return WARDEX_SOURCE_DIR; }
std::string workDir() { return WARDEX_TEST_WORK_DIR; }

}  // namespace testing_support
