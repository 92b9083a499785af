// Where a test finds the built programs and plug-ins, the source tree and its
// own scratch folder. The values are compiled into one source of the
// wardex_test_paths library, so that no other compile line carries a path of
// this build and compiler caches hit across checkouts.
#pragma once

#include <string>

namespace testing_support {

std::string binDir();
std::string sourceDir();
std::string workDir();

}  // namespace testing_support
