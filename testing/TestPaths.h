// Where a test finds the built programs and plug-ins, the source tree and its
// own scratch folder. The values are compiled into every test program.
#pragma once

#include <string>

namespace testing_support {

inline std::string binDir() { return WARDEX_BIN_DIR; }
inline std::string sourceDir() { return WARDEX_SOURCE_DIR; }
inline std::string workDir() { return WARDEX_TEST_WORK_DIR; }

}  // namespace testing_support
