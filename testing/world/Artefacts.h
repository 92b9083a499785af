// The folder where a test keeps what a person looks at afterwards
// (screenshots, recordings): <build>/tests/artefacts/<Suite>.<Test>/, named
// after the running GoogleTest test.
#pragma once

#include <string>

namespace wardex_testing {

class Artefacts {
public:
    // The running test's folder, made if missing; empty when it cannot be
    // made. Outside a test the folder is named "no-test".
    static std::string folder();
    // folder()/name, or empty when the folder cannot be made.
    static std::string path(const std::string& name);
};

} // namespace wardex_testing
