// The display entries' results and prints on null, empty and wrongly filled
// contexts, and the states of the object slot.
#include "Contexts.h"
#include "DisplayPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace display_test;

namespace {

// Calls the display library through its looked-up functions and checks return values, console
// output and the object slot in the context's header. A table of callable rows drives the checks
// that apply to many entries, with null and empty contexts as input; separate tests follow a
// stream display from open to close and put foreign pointers in the slot. The fixture stops a test
// early when the library did not load. Printed text is compared exactly, so calls that print run
// between a stdout capture and its release.
DisplayPlugin& plugin()
{
    return DisplayPlugin::instance();
}

// Minimal header for opening a stream display: codec 96, which the snapshot test contrasts with
// the refused H.265 value 150, at 640 by 480 and 25 frames a second. The other fields stay zero.
__tagQdStreamHeader h264Header()
{
    __tagQdStreamHeader header{};
    header.videoCodec = 96;
    header.width = 640;
    header.height = 480;
    header.frameRate = 25;
    return header;
}

// One row of the table: what an entry is expected to print and a way to call it. The remaining
// arguments are fixed inside the callable, so a test varies just the context.
struct EntryCase {
    const char* name;
    bool prints;                 // "Implement Fun <name>"
    bool saysNotOpened;          // when the slot is empty
    std::function<int(__tagQdCodecContext*)> call;
};

// Builds a row for the entries that take a codec context. The callables run after this function
// has returned, which is why the parameter records they point to are static; the plug-in they
// capture is static too.
std::vector<EntryCase> codecEntries()
{
    DisplayPlugin& p = plugin();
    static __tagQdPlayBackCtrl pause{};
    // The life cycle test expects code 1 to be accepted on an open display, so a refusal in the
    // table comes from the context and not from the code.
    pause.code = 1;
    static __tagQdExportRecordParam record{};
    static __tagQdRect rect{0, 0, 10, 10};
    static __tagQdFisheyeLookAtParam lookAt{};
    static __tagQdDataParam frame{};
    // The QdOpenCodecObject row calls the entry for a null context only and answers -1 itself
    // otherwise. It therefore prints nothing for the empty context, and the test that walks the
    // table leaves this row's text out of the comparison.
    return {
        {"QdOpenCodecObject", true, false, [&p](auto* c) { return c ? -1 : p.QdOpenCodecObject(c); }},
        {"QdSetCodecVolume", true, false, [&p](auto* c) { return p.QdSetCodecVolume(c, 5); }},
        {"QdStartPlay", true, true, [&p](auto* c) { return p.QdStartPlay(c, nullptr); }},
        {"QdSetCodecCallback", false, false, [&p](auto* c) { return p.QdSetCodecCallback(c, 0, 0, 0, nullptr, nullptr); }},
        {"QdSetVideoDrawCallback", false, false, [&p](auto* c) { return p.QdSetVideoDrawCallback(c, nullptr, nullptr); }},
        {"QdSetPlayerPositionCallback", false, false, [&p](auto* c) { return p.QdSetPlayerPositionCallback(c, nullptr, nullptr); }},
        {"QdSetPlayerMessageCallback", false, false, [&p](auto* c) { return p.QdSetPlayerMessageCallback(c, nullptr, nullptr); }},
        {"QdInputData", false, false, [&p](auto* c) { return p.QdInputData(c, &frame); }},
        {"QdGetVideoSize", false, false, [&p](auto* c) { int x, y; return p.QdGetVideoSize(c, &x, &y); }},
        {"QdStopPlay", true, true, [&p](auto* c) { return p.QdStopPlay(c, nullptr); }},
        {"QdCloseCodecObject", true, true, [&p](auto* c) { return p.QdCloseCodecObject(c); }},
        {"QdPaintShape", false, false, [&p](auto* c) { return p.QdPaintShape(c, nullptr, 0); }},
        {"QdPaintClean", true, false, [&p](auto* c) { return p.QdPaintClean(c); }},
        {"QdShowRect", false, false, [&p](auto* c) { return p.QdShowRect(c, &rect); }},
        {"QdOpenSound", false, false, [&p](auto* c) { return p.QdOpenSound(c); }},
        {"QdCloseSound", false, false, [&p](auto* c) { return p.QdCloseSound(c); }},
        {"QdStartRecord", false, false, [&p](auto* c) { return p.QdStartRecord(c, &record); }},
        {"QdStopRecord", false, false, [&p](auto* c) { return p.QdStopRecord(c); }},
        {"QdSnapshot", false, false, [&p](auto* c) { return p.QdSnapshot(c, "/tmp/none.jpg", QD_PICTURE_TYPE_DEFAULT); }},
        {"QdRefreshWindow", false, false, [&p](auto* c) { return p.QdRefreshWindow(c); }},
        {"QdPlayerCtrl", false, false, [&p](auto* c) { return p.QdPlayerCtrl(c, &pause); }},
        {"QdCreateRecordObject", false, false, [&p](auto* c) { return p.QdCreateRecordObject(c, &record); }},
        {"QdInputRecordData", false, false, [&p](auto* c) { return p.QdInputRecordData(c, &frame); }},
        {"QdCloseRecordObject", false, false, [&p](auto* c) { return p.QdCloseRecordObject(c); }},
        {"QdSetDisplayMode", false, false, [&p](auto* c) { return p.QdSetDisplayMode(c, QD_DISPLAY_MODE_1); }},
        {"QdAddFisheyeWindow", false, false, [&p](auto* c) { return p.QdAddFisheyeWindow(c, QD_FISHEYE_MODE_QUAD); }},
        {"QdRemoveFisheyeWindow", false, false, [&p](auto* c) { return p.QdRemoveFisheyeWindow(c, 0); }},
        {"QdSetFishEyeMode", false, false, [&p](auto* c) { return p.QdSetFishEyeMode(c, 0, QD_FISHEYE_MODE_QUAD); }},
        {"QdSetViewport", false, false, [&p](auto* c) { return p.QdSetViewport(c, 0, &rect); }},
        {"QdSetFisheyeLookAt", false, false, [&p](auto* c) { return p.QdSetFisheyeLookAt(c, 0, &lookAt); }},
    };
}

// Builds the exact text in the order it must appear. For QdStopPlay on an empty slot that is
// "Implement Fun QdStopPlay" and then the not-opened line; on a null context the second line is
// absent, because there is no slot to find empty.
std::string expectedPrint(const EntryCase& entry, bool emptySlot)
{
    std::string text;
    if (entry.prints)
        text += std::string("Implement Fun ") + entry.name + "\n";
    if (emptySlot && entry.saysNotOpened)
        text += "Codec Context has not been opened\n";
    return text;
}

class DisplayEntries : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no pointer is called when
    // registration failed.
    void SetUp() override { ASSERT_TRUE(plugin().loaded()); }
};

} // namespace

TEST_F(DisplayEntries, InitializeAndCleanupDoNothingAndGiveOne)
{
    EXPECT_EQ(plugin().QdCodecOutputInitialize(0), 1);
    EXPECT_EQ(plugin().QdCodecOutputCleanup(0), 1);
}

// Walks the table twice per row, first with a null context and then with one whose slot is null.
// Both must give -1, but the not-opened line belongs to the second case alone.
TEST_F(DisplayEntries, NullAndEmptyContextsAreRefusedWithTheirPrints)
{
    // Shared by all rows, so the slot must still be null after each of them for the next row to
    // start from the same state.
    CodecContext empty(Alloc_CODEC_CONTEXT());
    for (const EntryCase& entry : codecEntries()) {
        // Adds the entry's name to any failure message, since every row fails at the same source
        // lines.
        SCOPED_TRACE(entry.name);
        ::testing::internal::CaptureStdout();
        int result = entry.call(nullptr);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1);
        if (std::string(entry.name) != "QdOpenCodecObject") {
            EXPECT_EQ(printed, expectedPrint(entry, false));
        }

        ::testing::internal::CaptureStdout();
        result = entry.call(empty.get());
        printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1);
        if (std::string(entry.name) != "QdOpenCodecObject") {
            EXPECT_EQ(printed, expectedPrint(entry, true));
        }
        EXPECT_EQ(empty->header.object, nullptr);
    }
    ::testing::internal::CaptureStdout();
    // Covers the print that the loop left out for this entry, here with a null context.
    EXPECT_EQ(plugin().QdOpenCodecObject(nullptr), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Implement Fun QdOpenCodecObject\n");
}

// The create entry accepts a window context and gives 1, while the capture and destroy entries
// give -1 even for a valid one. The value 0x1234 is not a real window and serves only for
// comparison afterwards.
TEST_F(DisplayEntries, WindowEntries)
{
    WindowContext window = windowContext(0x1234);
    int marker = 0;
    // Fills the slot with a non-null address that is no display object, so that finding null at
    // the end proves the entries cleared it.
    window->header.object = &marker;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin().QdCreatePlayWindow(window.get()), 1);
    EXPECT_EQ(plugin().QdCreatePlayWindow(nullptr), -1);
    EXPECT_EQ(plugin().QdCaptureWindowScreen(window.get(), nullptr), -1);
    EXPECT_EQ(plugin().QdDestoryPlayWindow(window.get()), -1);
    // One capture spans all four calls, so this also checks their order and that the null context
    // prints the same line as a valid one.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Implement Fun QdCreatePlayWindow\nImplement Fun QdCreatePlayWindow\n"
              "Implement Fun QdCaptureWindowScreen\nImplement Fun QdDestoryPlayWindow\n");
    EXPECT_EQ(window->header.object, nullptr);
    EXPECT_EQ(window->nativeWindow, reinterpret_cast<void*>(0x1234));
}

TEST_F(DisplayEntries, OnlyFileAndStreamKindsOpen)
{
    // Kinds outside the accepted ones must fail without leaving anything in the slot, even though
    // the stream header itself is usable.
    for (int kind : {0, 3, 7}) {
        CodecContext codec = streamContext(h264Header());
        codec->kind = kind;
        EXPECT_EQ(plugin().QdOpenCodecObject(codec.get()), -1) << kind;
        EXPECT_EQ(codec->header.object, nullptr);
    }
    // Here the kind is acceptable and the path is what fails; the result and the empty slot must
    // be the same as for a wrong kind.
    CodecContext missingFile = fileContext("/nonexistent/clip.mov");
    EXPECT_EQ(plugin().QdOpenCodecObject(missingFile.get()), -1);
    EXPECT_EQ(missingFile->header.object, nullptr);
}

// Follows one context from open to close. The order matters: the first open fills the slot that
// every later call relies on, and the final close must empty it.
TEST_F(DisplayEntries, OpenedStreamDisplayLifeCycle)
{
    CodecContext codec = streamContext(h264Header());
    ASSERT_EQ(plugin().QdOpenCodecObject(codec.get()), 1);
    ASSERT_NE(codec->header.object, nullptr);
    // A second open on a filled slot is refused and keeps the display.
    void* display = codec->header.object;
    EXPECT_EQ(plugin().QdOpenCodecObject(codec.get()), -1);
    EXPECT_EQ(codec->header.object, display);

    ::testing::internal::CaptureStdout();
    // These calls are refused although the display is open, so -1 here does not mean a missing
    // object. Only the volume and window capture entries print, which is why the expected text has
    // two lines for six calls.
    EXPECT_EQ(plugin().QdSetCodecVolume(codec.get(), 3), -1);
    EXPECT_EQ(plugin().QdCaptureWindowScreen(nullptr, nullptr), -1);
    EXPECT_EQ(plugin().QdSetCodecCallback(codec.get(), 1, 2, 3, nullptr, nullptr), -1);
    EXPECT_EQ(plugin().QdAddFisheyeWindow(codec.get(), QD_FISHEYE_MODE_QUAD), -1);
    EXPECT_EQ(plugin().QdRemoveFisheyeWindow(codec.get(), 1), -1);
    __tagQdRect rect{0, 0, 100, 100};
    EXPECT_EQ(plugin().QdSetViewport(codec.get(), 0, &rect), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Implement Fun QdSetCodecVolume\nImplement Fun QdCaptureWindowScreen\n");

    EXPECT_EQ(plugin().QdSetDisplayMode(codec.get(), QD_DISPLAY_MODE_2), 0);
    EXPECT_EQ(plugin().QdStartPlay(codec.get(), nullptr), 0);
    EXPECT_EQ(plugin().QdShowRect(codec.get(), &rect), 0);
    // A null rectangle is accepted just like a real one.
    EXPECT_EQ(plugin().QdShowRect(codec.get(), nullptr), 0);
    EXPECT_EQ(plugin().QdSetFishEyeMode(codec.get(), 0, QD_FISHEYE_MODE_QUAD), 0);
    __tagQdFisheyeLookAtParam lookAt{{0, 0, 2, 1, -1}};
    EXPECT_EQ(plugin().QdSetFisheyeLookAt(codec.get(), 0, &lookAt), 0);
    __tagQdPaintParam shape{};
    EXPECT_EQ(plugin().QdPaintShape(codec.get(), &shape, 1), 0);
    // No sound server to play to: the sound stays off.
    setenv("PULSE_SERVER", "unix:/nonexistent/wardex-no-sound", 1);
    // The server address set above points to a socket that does not exist, so the connection fails
    // whatever sound server the machine runs.
    EXPECT_EQ(plugin().QdOpenSound(codec.get()), -1);
    // The environment belongs to the whole process, so the setting is removed before other code
    // can see it.
    unsetenv("PULSE_SERVER");
    // Closing a sound that did not open still succeeds, as does stopping a recording that was not
    // started a few lines below.
    EXPECT_EQ(plugin().QdCloseSound(codec.get()), 0);
    EXPECT_EQ(plugin().QdSetPlayerMessageCallback(codec.get(), nullptr, nullptr), 0);
    EXPECT_EQ(plugin().QdStopRecord(codec.get()), 0);

    __tagQdPlayBackCtrl control{};
    // The accepted control codes are not a continuous range: 4 lies between accepted ones and is
    // refused in the next loop, together with 0 and 6.
    for (int code : {1, 2, 3, 5, 9}) {
        control.code = code;
        EXPECT_EQ(plugin().QdPlayerCtrl(codec.get(), &control), 0) << code;
    }
    for (int code : {0, 4, 6}) {
        control.code = code;
        EXPECT_EQ(plugin().QdPlayerCtrl(codec.get(), &control), -1) << code;
    }
    // Nothing decoded yet: no size, no picture to write.
    int width = -1;
    // Both start at -1 so that the zeros expected below must have been written by the call.
    int height = -1;
    EXPECT_EQ(plugin().QdGetVideoSize(codec.get(), &width, &height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Only the sign is checked, so any negative error code will do.
    EXPECT_LT(plugin().QdSnapshot(codec.get(), "/tmp/never.jpg", QD_PICTURE_TYPE_DEFAULT), 0);

    // The export entries refuse a display object and leave it in place.
    __tagQdDataParam frame{};
    __tagQdExportRecordParam record{};
    EXPECT_EQ(plugin().QdInputRecordData(codec.get(), &frame), -1);
    EXPECT_EQ(plugin().QdCloseRecordObject(codec.get()), -1);
    EXPECT_EQ(plugin().QdCreateRecordObject(codec.get(), &record), -1);
    // The same pointer as after the open: three refused export calls neither replaced nor cleared
    // it.
    EXPECT_EQ(codec->header.object, display);

    EXPECT_EQ(plugin().QdStopPlay(codec.get(), nullptr), 0);
    ::testing::internal::CaptureStdout();
    // The first close gives 1, runs the display's destructor, seen in the print, and nulls the
    // slot. The second close therefore finds an empty slot, gives -1 and adds the not-opened line.
    EXPECT_EQ(plugin().QdCloseCodecObject(codec.get()), 1);
    EXPECT_EQ(codec->header.object, nullptr);
    EXPECT_EQ(plugin().QdCloseCodecObject(codec.get()), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Implement Fun QdCloseCodecObject\nQDDisplay::~QDDisplay()\n"
              "Implement Fun QdCloseCodecObject\nCodec Context has not been opened\n");
}

// The slot's kind is never read from the pointee: a caller's record there,
// even one that starts with the same bytes as a display object, or a
// display object of another context, is not taken for one of ours.
TEST_F(DisplayEntries, SlotContentThatIsNotOursIsRefused)
{
    CodecContext owner = streamContext(h264Header());
    ASSERT_EQ(plugin().QdOpenCodecObject(owner.get()), 1);

    std::vector<uint8_t> lookalike(4096, 0);
    // Copies the first 64 bytes of a live display, so the buffer begins exactly like one and
    // differs in its address.
    std::memcpy(lookalike.data(), owner->header.object, 64);
    CodecContext other = streamContext(h264Header());
    // The first pass uses the copy, the second the real display that belongs to the other context.
    // Both must be refused in the same way.
    for (void* content : {static_cast<void*>(lookalike.data()), owner->header.object}) {
        other->header.object = content;
        __tagQdDataParam frame{};
        int width = 0;
        int height = 0;
        EXPECT_EQ(plugin().QdInputData(other.get(), &frame), -1);
        EXPECT_EQ(plugin().QdGetVideoSize(other.get(), &width, &height), -1);
        EXPECT_EQ(plugin().QdInputRecordData(other.get(), &frame), -1);
        EXPECT_EQ(plugin().QdCloseRecordObject(other.get()), -1);
        // Refusal leaves the pointer in place; only the close after the loop removes it.
        EXPECT_EQ(other->header.object, content);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(plugin().QdStartPlay(other.get(), nullptr), -1);
        // The slot is not empty, so it is not called unopened.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Implement Fun QdStartPlay\n");
    }
    // Closing empties the slot without touching what the caller left there.
    ::testing::internal::CaptureStdout();
    // The slot still holds the owner's display from the second pass. The close gives -1 and no
    // destructor line is printed, so that display was not destroyed.
    EXPECT_EQ(plugin().QdCloseCodecObject(other.get()), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Implement Fun QdCloseCodecObject\n");
    EXPECT_EQ(other->header.object, nullptr);

    ::testing::internal::CaptureStdout();
    // A result of 1 confirms the owner's display survived the close through the other context. The
    // capture around it only keeps the destructor's print out of the test output.
    EXPECT_EQ(plugin().QdCloseCodecObject(owner.get()), 1);
    ::testing::internal::GetCapturedStdout();
}

// The context has a usable header, but no display was opened and no frame was fed, so creating the
// recording gives -1 and the slot stays null.
TEST_F(DisplayEntries, ExportNeedsAFirstFrame)
{
    CodecContext codec = streamContext(h264Header());
    __tagQdExportRecordParam record{};
    std::strcpy(record.path, "/tmp/disp-never-written.mov");
    EXPECT_EQ(plugin().QdCreateRecordObject(codec.get(), &record), -1);
    EXPECT_EQ(plugin().QdCreateRecordObject(nullptr, &record), -1);
    EXPECT_EQ(codec->header.object, nullptr);
}

TEST_F(DisplayEntries, SnapshotFromFileRefusesH265AndNull)
{
    __tagQdSliceInfo slice{};
    std::strcpy(slice.recordedFile, "/nonexistent.mov");
    std::strcpy(slice.pictureFile, "/tmp/disp-never.jpg");
    // 150 is the codec value for H.265, which is refused with -1 like a null slice record. The
    // context argument is null in all three calls.
    slice.videoCodec = 150;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin().QdSnapshotFromFile(nullptr, &slice), -1);
    EXPECT_EQ(plugin().QdSnapshotFromFile(nullptr, nullptr), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Implement Fun QdSnapshotFromFile\nImplement Fun QdSnapshotFromFile\n");
    // With codec 96 the request is no longer refused for its codec, yet it must still fail because
    // the recorded file does not exist.
    slice.videoCodec = 96;
    EXPECT_LT(plugin().QdSnapshotFromFile(nullptr, &slice), 0);
}
