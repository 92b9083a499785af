// Preloaded into the client under AddressSanitizer beside
// KeepDisplayLoaded.cpp, and linked into the test program that runs on the
// X platform itself: Qt's X platform plug-in, its GL integration and
// the GL driver they load stay mapped after Qt unloads them as the program
// ends. The blocks they keep to the end are found at the leak check after
// that; while they are still mapped the report names them and their
// suppressions (SanitizerDefaults.cpp) apply, where an unloaded library
// leaves a nameless frame that nothing matches.
#include <dlfcn.h>

namespace {

struct KeepPlatformLoaded {
    KeepPlatformLoaded()
    {
        dlopen(WARDEX_QT_XCB_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        dlopen(WARDEX_QT_XCB_GLX_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#if defined(WARDEX_GL_DRIVER)
        dlopen(WARDEX_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#endif
    }
};

const KeepPlatformLoaded g_keep;

} // namespace
