// The exported entries of the display bridge. Each works on the object in
// the codec context's slot: a display object for the display entries, an
// export recording for the three export entries; any other slot content
// refuses the call. A display entry holds its display while it runs (see
// DisplayHold): a close from a callback leaves a feed inside it a live
// display to return through.
#include "DisplayHold.h"
#include "ObjectSlot.h"
#include "QDDisplay.h"
#include "QdFileDisplay.h"
#include "QdRecordObject.h"
#include "QdStreamDisplay.h"

#include <qd/QdDisplayPlugin.h>

#include <cstdio>
#include <memory>

namespace {

void printEntry(const char* name)
{
    std::printf("Implement Fun %s\n", name);
}

void printNotOpened()
{
    std::printf("Codec Context has not been opened\n");
}

// Runs the call on the context's display and passes its result through; without a display the
// answer is -1. The hold is a named local, so it lasts until the call has returned.
template <typename Fn>
int forward(__tagQdCodecContext* codec, Fn fn)
{
    DisplayHold hold = DisplayHold::enter(codec);
    if (hold.get() == nullptr)
        return -1;
    return fn(*hold.get());
}

// Start and stop also say so when there is no display to act on.
template <typename Fn>
int forwardOrSay(__tagQdCodecContext* codec, Fn fn)
{
    // A null context is refused silently, before anything looks at its slot.
    if (codec == nullptr)
        return -1;
    DisplayHold hold = DisplayHold::enter(codec);
    if (hold.get() == nullptr) {
        // Only an empty slot is reported as not opened. A slot with an export recording, or with
        // something foreign, is refused without a message.
        if (ObjectSlot::kindOf(codec) == ObjectSlot::Kind::Empty)
            printNotOpened();
        return -1;
    }
    return fn(*hold.get());
}

// True only for objects made by this bridge. Foreign content does not count, because
// QdCreateRecordObject is handed the first frame in that very slot.
bool holdsOurObject(const __tagQdCodecContext* codec)
{
    ObjectSlot::Kind kind = ObjectSlot::kindOf(codec);
    return kind == ObjectSlot::Kind::Display || kind == ObjectSlot::Kind::Record;
}

} // namespace

extern "C" {

// There is nothing to set up. Success is 1 in this and the other lifecycle entries, and failure is
// -1.
int QdCodecOutputInitialize(int)
{
    return 1;
}

int QdCodecOutputCleanup(int)
{
    return 1;
}

int QdOpenCodecObject(__tagQdCodecContext* codec)
{
    printEntry(__FUNCTION__);
    // Opening over an existing object would overwrite the only pointer to it and leak it.
    if (codec == nullptr || holdsOurObject(codec))
        return -1;
    // Owns the display until it has opened. If OpenCodec fails, the display is deleted on return
    // and never reaches the slot.
    std::unique_ptr<QDDisplay> display;
    if (codec->kind == qd::codec_kind::RecordedFile)
        display = std::make_unique<QdFileDisplay>();
    else if (codec->kind == qd::codec_kind::Stream)
        display = std::make_unique<QdStreamDisplay>();
    else
        return -1;
    if (display->OpenCodec(codec) < 0)
        return -1;
    // From here the slot owns the display, until QdCloseCodecObject takes it out.
    ObjectSlot::putDisplay(codec, display.release());
    return 1;
}

// Refuses whatever it is given; the sound entries further down are the ones that reach the
// display.
int QdSetCodecVolume(__tagQdCodecContext*, int)
{
    printEntry(__FUNCTION__);
    return -1;
}

int QdCreatePlayWindow(__tagQdWindowContext* window)
{
    printEntry(__FUNCTION__);
    if (window == nullptr)
        return -1;
    // Makes no window; it only empties the object slot. The display gets the window context itself
    // in QdStartPlay.
    window->header.object = nullptr;
    return 1;
}

int QdCaptureWindowScreen(__tagQdWindowContext*, void*)
{
    printEntry(__FUNCTION__);
    return -1;
}

int QdStartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window)
{
    printEntry(__FUNCTION__);
    return forwardOrSay(codec, [&](QDDisplay& d) { return d.StartPlay(codec, window); });
}

// Registers nothing and always answers -1; the callbacks that work have entries of their own
// below.
int QdSetCodecCallback(__tagQdCodecContext*, int, int, int, void*, void*)
{
    return -1;
}

int QdSetVideoDrawCallback(__tagQdCodecContext* codec, QdDrawCallback callback, void* user)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetVideoDrawCallback(callback, user); });
}

int QdSetPlayerPositionCallback(__tagQdCodecContext* codec, QdPlayerPositionCallback callback, void* user)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetPlayerPositionCallback(callback, user); });
}

int QdSetPlayerMessageCallback(__tagQdCodecContext* codec, QdPlayerMessageCallback callback, void* user)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetPlayerMessageCallback(callback, user); });
}

int QdInputData(__tagQdCodecContext* codec, __tagQdDataParam* data)
{
    return forward(codec, [&](QDDisplay& d) { return d.InputData(data); });
}

int QdGetVideoSize(__tagQdCodecContext* codec, int* width, int* height)
{
    return forward(codec, [&](QDDisplay& d) { return d.GetVideoSize(width, height); });
}

int QdStopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window)
{
    printEntry(__FUNCTION__);
    return forwardOrSay(codec, [&](QDDisplay& d) { return d.StopPlay(codec, window); });
}

int QdDestoryPlayWindow(__tagQdWindowContext*)
{
    printEntry(__FUNCTION__);
    return -1;
}

int QdCloseCodecObject(__tagQdCodecContext* codec)
{
    printEntry(__FUNCTION__);
    if (codec == nullptr)
        return -1;
    // Read before the display is taken out, so the branch below can still tell what the slot held.
    ObjectSlot::Kind kind = ObjectSlot::kindOf(codec);
    // A recording stays in its slot untouched: it has to be finished by QdCloseRecordObject, which
    // also returns the result of writing it.
    if (kind == ObjectSlot::Kind::Record)
        return -1;
    // The player is closed here, so no callback starts once this returns;
    // the display itself goes with the last entry still inside it.
    DisplayHold hold = DisplayHold::takeOut(codec);
    if (hold.get() == nullptr) {
        if (kind == ObjectSlot::Kind::Empty)
            printNotOpened();
        // Drops whatever else was in the slot without freeing it, since it does not belong to the
        // bridge. The context can then be opened afresh.
        ObjectSlot::clear(codec);
        return -1;
    }
    // The result of closing is not passed on: once a display was taken out, the call counts as
    // done.
    hold.get()->CloseCodec();
    return 1;
}

int QdPaintShape(__tagQdCodecContext* codec, __tagQdPaintParam* shapes, int count)
{
    return forward(codec, [&](QDDisplay& d) { return d.PaintShape(shapes, count); });
}

int QdPaintClean(__tagQdCodecContext* codec)
{
    printEntry(__FUNCTION__);
    return forward(codec, [](QDDisplay& d) { return d.PaintClean(); });
}

// Needs no codec context, as the picture comes from a file through a static function; the first
// argument is ignored.
int QdSnapshotFromFile(void*, __tagQdSliceInfo* slice)
{
    printEntry(__FUNCTION__);
    return QDDisplay::SnapshotFromFile(slice);
}

int QdShowRect(__tagQdCodecContext* codec, __tagQdRect* rect)
{
    return forward(codec, [&](QDDisplay& d) { return d.ShowRect(rect); });
}

int QdOpenSound(__tagQdCodecContext* codec)
{
    return forward(codec, [](QDDisplay& d) { return d.OpenSound(); });
}

int QdCloseSound(__tagQdCodecContext* codec)
{
    return forward(codec, [](QDDisplay& d) { return d.CloseSound(); });
}

// Records from a display that is already open, so the slot must hold a display. The export entries
// below use a context of their own, with a recording in the slot.
int QdStartRecord(__tagQdCodecContext* codec, __tagQdExportRecordParam* record)
{
    return forward(codec, [&](QDDisplay& d) { return d.StartRecord(record); });
}

int QdStopRecord(__tagQdCodecContext* codec)
{
    return forward(codec, [](QDDisplay& d) { return d.StopRecord(); });
}

int QdSnapshot(__tagQdCodecContext* codec, const char* path, __enumQdPictureType type)
{
    return forward(codec, [&](QDDisplay& d) { return d.Snapshot(path, type); });
}

int QdRefreshWindow(__tagQdCodecContext* codec)
{
    return forward(codec, [](QDDisplay& d) { return d.RefreshWindow(); });
}

int QdPlayerCtrl(__tagQdCodecContext* codec, __tagQdPlayBackCtrl* control)
{
    return forward(codec, [&](QDDisplay& d) { return d.PlayerCtrl(control); });
}

int QdCreateRecordObject(__tagQdCodecContext* codec, __tagQdExportRecordParam* record)
{
    if (codec == nullptr || holdsOurObject(codec))
        return -1;
    // The caller hands over the first frame in the object slot, so it has to be read before the
    // slot is cleared. A null slot simply means a null first frame.
    auto* firstFrame = static_cast<__tagQdDataParam*>(codec->header.object);
    // Cleared before opening, so a failure leaves an empty slot and not a frame pointer that looks
    // like an object.
    ObjectSlot::clear(codec);
    auto recording = std::make_unique<QdRecordObject>();
    // On failure the unique_ptr deletes the recording; only an opened one moves into the slot.
    if (recording->OpenRecord(codec, record, firstFrame) < 0)
        return -1;
    ObjectSlot::putRecord(codec, recording.release());
    return 1;
}

// Recordings are used without a hold, so input and close on the same context must not overlap.
int QdInputRecordData(__tagQdCodecContext* codec, __tagQdDataParam* data)
{
    QdRecordObject* recording = ObjectSlot::record(codec);
    if (recording == nullptr)
        return -1;
    return recording->InputRecordData(data);
}

int QdCloseRecordObject(__tagQdCodecContext* codec)
{
    QdRecordObject* recording = ObjectSlot::record(codec);
    if (recording == nullptr)
        return -1;
    // The slot is emptied first, so a later call on this context finds no recording instead of a
    // pointer to a deleted one.
    ObjectSlot::clear(codec);
    // The result is kept before the delete, because this is where the caller learns how the export
    // ended.
    int result = recording->CloseRecord();
    delete recording;
    return result;
}

int QdSetDisplayMode(__tagQdCodecContext* codec, __enumQdDisplayMode mode)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetDisplayMode(mode); });
}

int QdAddFisheyeWindow(__tagQdCodecContext* codec, __enumQdFishEyeMode mode)
{
    return forward(codec, [&](QDDisplay& d) { return d.AddFisheyeWindow(mode); });
}

// The window number is passed on as given, here and in the three entries below; judging it is left
// to the display.
int QdRemoveFisheyeWindow(__tagQdCodecContext* codec, int window)
{
    return forward(codec, [&](QDDisplay& d) { return d.RemoveFisheyeWindow(window); });
}

int QdSetFishEyeMode(__tagQdCodecContext* codec, int window, __enumQdFishEyeMode mode)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetFishEyeMode(window, mode); });
}

int QdSetViewport(__tagQdCodecContext* codec, int window, __tagQdRect* rect)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetViewport(window, rect); });
}

int QdSetFisheyeLookAt(__tagQdCodecContext* codec, int window, __tagQdFisheyeLookAtParam* lookAt)
{
    return forward(codec, [&](QDDisplay& d) { return d.SetFisheyeLookAt(window, lookAt); });
}

} // extern "C"
