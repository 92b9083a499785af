// Sanitizer defaults of the test programs and of the fuzzers that run Qt.
// Qt is not built with the sanitizers: its platform plug-ins keep their
// screens until exit, and its own threads (D-Bus, xcb) share data in ways
// the race detector cannot see. Only reports that pass through Qt's
// libraries are silenced. Nor is FFmpeg: its frame threads hand picture
// buffers to the caller's thread through synchronisation the race detector
// does not see, so races with a frame in its libraries are not reported.
// They are named as races, not as libraries whose calls are ignored: the
// race detector ends a process that unloads such a library, and the client
// unloads its display plug-in, and FFmpeg with it, at exit. Nor is PulseAudio's client library, whose main loop thread
// shares its objects with the caller through its own locks: races inside
// it are not reported. Nor is QtWebKit: when a page makes its first frame,
// the engine allocates state of its own that it keeps for the whole process
// and never frees, though the view and its page are deleted (the web cell
// and GIS page tests check that they are); the leak check reports those
// blocks, allocated inside libQt5WebKit, at exit. Only allocations made in
// that library are silenced: a web view or page of ours left undeleted is
// allocated by our code and is still reported. Nor is GLib, whose quark
// table, once the engine's media stack has named more than its first block
// holds, moves to a larger block and leaves the first one behind on purpose
// (readers on other threads may still hold it). Nor is Mesa's GL driver,
// which Qt's X platform loads for the first window and which keeps what its
// one-time set-up allocates for the whole process. For the race detector,
// QtWebKit's JavaScript engine runs collector threads over the heap the
// main thread uses, and Qt's network thread hands the engine its replies,
// both through locks inside those libraries that it cannot see: races with
// a frame in either library are not reported. GLib's locks are futexes of
// its own, which the race detector does not see either: GLib hands the
// messages its thread pool writes to GIO's D-Bus thread (the keychain's
// secret service calls), so races with a frame in GLib or GIO are not
// reported. Nor is the C library's freeing of an ended thread's dynamic
// TLS (the thread-local data of a plug-in it ran): another thread frees it,
// after the end, under the C library's own locks, which the race detector
// does not see, and the ended thread's last write is reported against the
// free.

// GCC names the sanitizer in a macro; clang 14 only answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define WARDEX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WARDEX_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define WARDEX_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WARDEX_UNDER_TSAN 1
#endif
#endif

#if defined(WARDEX_UNDER_ASAN)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core\n"
           "leak:libQt5Gui\n"
           "leak:libQt5Widgets\n"
           "leak:libQt5XcbQpa\n"
           "leak:libqoffscreen\n"
           "leak:libqxcb\n"
           "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libQt5WebKit.so\n"
           "leak:libglib-2.0.so\n"
           "leak:_dri.so\n";
}
#endif

#if defined(WARDEX_UNDER_TSAN)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt5Core\n"
           "race:libQt5Gui\n"
           "race:libQt5DBus\n"
           "race:libQt5XcbQpa\n"
           "race:libQt5Network\n"
           "race:libQt5WebKit.so\n"
           "race:libglib-2.0\n"
           "race:libgio-2.0\n"
           "race:libpulsecommon\n"
           "race:libpulse.so\n"
           "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "race:_dl_deallocate_tls\n"
           "called_from_lib:libQt5DBus\n";
}
#endif
