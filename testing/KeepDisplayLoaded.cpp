// Linked into test programs that start the client SDK layer (directly or
// through the server SDK): the display bridge stays loaded to the end of
// the program. The codec stack it pulls in keeps static state, and the race
// detector cannot unload the libraries it is told to look past.
#include <TestPaths.h>

#include <dlfcn.h>

namespace {

struct KeepDisplayLoaded {
    KeepDisplayLoaded()
    {
        dlopen((testing_support::binDir() + "/libQDDisplay.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
};

const KeepDisplayLoaded g_keep;

} // namespace
