// Records, callback types and functions of the player library
// (QdAvPlayerOSX). Its one caller is the display bridge, which fills the two
// records below from the shared stream header; every field not listed is the
// player's to interpret.
//
// A player handle is an opaque pointer. Results are int: 0 or more is
// success unless a function says otherwise.
#pragma once

#include <qd/QdBase.h>

// Records of the display interface that the player takes by pointer (defined
// in qd/QdDisplayPlugin.h).
struct __tagQdRect;
struct __tagQdPaintParam;
struct __tagQdExportRecordParam;

// How a stream player is opened (and reopened on a codec change).
// A playback stream is shown at the pace of its time stamps (times the
// speed) and may decode with frame threads; a live stream is shown as it
// arrives. Either reports startTime + (startMs + media time) / 1000 as the
// frame time: a playback's start (seconds since 1970) and 0 for live at
// first; the display bridge passes a reopened player the time its
// predecessor had reached, so the position goes on across a codec change.
struct _AV_STREAM_INFO {
    uint16_t videoCodec;   // 96 H.264, 150 H.265
    uint16_t audioCodec;
    uint16_t frameRate;
    uint16_t startMs;      // milliseconds added to startTime (below 1000)
    uint16_t width;
    uint16_t height;
    uint16_t value12;      // 1 from the stream display, 0 from the export recording
    uint16_t playback;     // 1 for a playback stream, 0 for live
    uint16_t mediaKind;    // 0 video, 1 audio
    uint16_t frameType4;   // 4 when the stream header's flag is 1, else 0
    uint32_t startTime;    // where frame times start, seconds
    uint64_t timeStamp;    // the stream header's stamp, zero-extended
};
static_assert(sizeof(_AV_STREAM_INFO) == 32);
static_assert(offsetof(_AV_STREAM_INFO, videoCodec) == 0);
static_assert(offsetof(_AV_STREAM_INFO, audioCodec) == 2);
static_assert(offsetof(_AV_STREAM_INFO, frameRate) == 4);
static_assert(offsetof(_AV_STREAM_INFO, startMs) == 6);
static_assert(offsetof(_AV_STREAM_INFO, width) == 8);
static_assert(offsetof(_AV_STREAM_INFO, height) == 10);
static_assert(offsetof(_AV_STREAM_INFO, value12) == 12);
static_assert(offsetof(_AV_STREAM_INFO, playback) == 14);
static_assert(offsetof(_AV_STREAM_INFO, mediaKind) == 16);
static_assert(offsetof(_AV_STREAM_INFO, frameType4) == 18);
static_assert(offsetof(_AV_STREAM_INFO, startTime) == 20);
static_assert(offsetof(_AV_STREAM_INFO, timeStamp) == 24);
static_assert(std::is_standard_layout_v<_AV_STREAM_INFO> && std::is_trivially_copyable_v<_AV_STREAM_INFO>);

// One frame handed to the player, and the player's own copy in decode
// callbacks, where frameTime carries the frame's time in seconds: for a
// stream the time elapsed since its first frame (from the frames' ms
// stamps), added to the stream's start time for playback (see above); for a
// file the frame's position.
struct _AV_FRAME_INFO {
    uint16_t videoCodec;
    uint16_t audioCodec;
    uint16_t sampleRate;   // of an audio frame, from the frame header (0: the codec's usual rate)
    uint8_t reserved6[2];
    uint32_t frameTime;    // filled by the player in decode callbacks
    uint16_t frameType;    // bits 2-6 of the frame header's kind word
    uint16_t keyFrame;     // 1 for a key frame (display only)
    uint16_t mediaKind;    // 0 video, 1 audio
    uint16_t frameType4;   // 4 when the frame header's frame flag is 1 (display only)
    uint8_t reserved20[4];
    uint64_t timeStamp;    // the frame header's stamp
};
static_assert(sizeof(_AV_FRAME_INFO) == 32);
static_assert(offsetof(_AV_FRAME_INFO, videoCodec) == 0);
static_assert(offsetof(_AV_FRAME_INFO, audioCodec) == 2);
static_assert(offsetof(_AV_FRAME_INFO, sampleRate) == 4);
static_assert(offsetof(_AV_FRAME_INFO, reserved6) == 6);
static_assert(offsetof(_AV_FRAME_INFO, frameTime) == 8);
static_assert(offsetof(_AV_FRAME_INFO, frameType) == 12);
static_assert(offsetof(_AV_FRAME_INFO, keyFrame) == 14);
static_assert(offsetof(_AV_FRAME_INFO, mediaKind) == 16);
static_assert(offsetof(_AV_FRAME_INFO, frameType4) == 18);
static_assert(offsetof(_AV_FRAME_INFO, reserved20) == 20);
static_assert(offsetof(_AV_FRAME_INFO, timeStamp) == 24);
static_assert(std::is_standard_layout_v<_AV_FRAME_INFO> && std::is_trivially_copyable_v<_AV_FRAME_INFO>);

// The player's own 20-byte look-at record: the bridge copies the five floats
// of a fisheye look-at request into it, in order.
struct _AV_LOOKAT_PARAM {
    float values[5];
};
static_assert(sizeof(_AV_LOOKAT_PARAM) == 20);
static_assert(offsetof(_AV_LOOKAT_PARAM, values) == 0);
static_assert(std::is_standard_layout_v<_AV_LOOKAT_PARAM> && std::is_trivially_copyable_v<_AV_LOOKAT_PARAM>);

// The drawing context handed to draw callbacks: the player's own X11
// connection and the window it draws into. Valid during the callback only.
struct _AV_DRAW_CONTEXT {
    void* display;         // Display* of the player's connection
    uint64_t window;       // the native window (an X11 window id)
    int32_t width;         // window size in pixels
    int32_t height;
};
static_assert(sizeof(_AV_DRAW_CONTEXT) == 24);
static_assert(offsetof(_AV_DRAW_CONTEXT, display) == 0);
static_assert(offsetof(_AV_DRAW_CONTEXT, window) == 8);
static_assert(offsetof(_AV_DRAW_CONTEXT, width) == 16);
static_assert(offsetof(_AV_DRAW_CONTEXT, height) == 20);
static_assert(std::is_standard_layout_v<_AV_DRAW_CONTEXT> && std::is_trivially_copyable_v<_AV_DRAW_CONTEXT>);

// The player messages 256 to 259 (qd/QdEvents.h display_message). 257 and
// 259 end a local recording; the data pointer of every message is null.
namespace avplayer {
constexpr long kMessageDecodeError = 256;       // a frame could not be decoded; feed from a key frame
constexpr long kMessageRecordWriteError = 257;  // the local recording stopped: the file cannot be written
constexpr long kMessageEndOfFile = 258;         // a file player reached the end of its file
constexpr long kMessageRecordPartLength = 259;  // the local recording stopped: its part length was reached

// QD_InputData: the decoder needs a key frame before more data.
constexpr int kNeedKeyFrame = -8;
} // namespace avplayer

// Callbacks run on player threads; none starts after the player's close
// call has returned (a close from inside a callback returns at once, and the
// player goes when that callback has returned). Their results are ours; the
// player ignores them.
typedef int (*QdAvMessageCallback)(void* handle, long message, void* data, void* user);
typedef int (*QdAvDrawCallback)(void* handle, void* drawingContext, void* user);
// (handle, three plane pointers, width, height, frame information, user);
// the callee returns 0.
typedef int (*QdAvDecodeCallback)(void* handle, char* plane0, char* plane1, char* plane2, int width, int height,
                                  _AV_FRAME_INFO* frame, void* user);

extern "C" {

// Opening, playing and feeding. Players decode H.264 (96) and H.265 (150);
// a native window is an X11 window id, drawn into with the picture scaled to
// the window's size.
int QD_OpenStream(const _AV_STREAM_INFO* info, void** handle);
// Stops the player's worker (without waiting for itself when called from a
// callback). A stream still playing first shows an end of stream it was
// given (at most a second): a codec change closes the old player so.
int QD_CloseStream(void* handle);
int QD_OpenRecFile(const char* path, void** handle);
int QD_CloseRecFile(void* handle);
int QD_Play(void* handle, void* nativeWindow);
// Display type 0, 1 or 2; a null window decodes without showing.
int QD_Play2(void* handle, void* nativeWindow, int displayType);
int QD_Stop(void* handle);
// 0 taken; -1 dropped while the player waits for its resume point (it
// starts, and starts again after a seek, at parameter sets, a key frame, an
// intra picture or a recovery point, in any position of the frame); -8
// (avplayer::kNeedKeyFrame) when the queue stayed full for a second and the
// frame was given up. A null frame (length 0) ends the stream: what is
// queued is shown, then the pictures the decoder holds back.
int QD_InputData(void* handle, const void* data, int length, const _AV_FRAME_INFO* frame);
// 0 by 0 until a picture has been decoded.
int QD_GetPictureSize(void* handle, int* width, int* height);

// Callbacks; 0 means accepted.
int QD_SetMSGCallBack(void* handle, QdAvMessageCallback callback, void* user);
int QD_SetDrawCallBack(void* handle, QdAvDrawCallback callback, void* user);
int QD_SetDecodeCallBack(void* handle, QdAvDecodeCallback callback, void* user);

// Display, sound, recording and control.
// The part of the picture shown (picture pixels, left/top/right/bottom); a
// null rectangle shows the whole picture.
int QD_ShowRect(void* handle, const __tagQdRect* rect);
// Audio frames are accepted and not played (there is no sound output here):
// these only record the switch.
int QD_OpenSound(void* handle);
int QD_CloseSound(void* handle);
// Writes the fed stream (stream copy, no re-encode) to the record's file as
// QuickTime (.mov), from the last picture a decoder can start at before the
// call (the frames since then are held, up to 8 MiB; else from the next
// one), with the stream's latest parameter sets, and its sound. The recording ends at the first such
// picture after partSeconds (message 259) or on a write error (message
// 257); -1 when the file cannot be created.
int QD_StartRecord(void* handle, const __tagQdExportRecordParam* record, int partSeconds);
// -1, and message 257, when nothing playable was written (the empty file
// is removed).
int QD_StopRecord(void* handle);
// The last decoded picture as a JPEG of the picture's size; -1 before the
// first picture.
int QD_Snapshot(void* handle, const char* path, int pictureType);
// A JPEG of the first picture at value1 seconds into the recorded file,
// value2 by value3 pixels (0 keeps the recorded size).
int QD_SnapshotFromFile(const char* recordedFile, const char* pictureFile, int value1, int value2, int value3);
int QD_Refresh(void* handle);
int QD_Pause(void* handle, int pause);
// Speed 2 to the power of step, step -4..4.
int QD_SetSpeed(void* handle, long step);
int QD_ResetVideoBuffer(void* handle);
int QD_OneByOne(void* handle);
// Fisheye views, used with display types 1 and 2 (type 0 always shows the
// whole picture). The lens: 180 degrees in the circle inscribed in the
// picture (the ellipse, for a picture that is not square), the angle from
// the axis growing evenly with the distance from the centre, as ffmpeg's
// v360 filter reads input=fisheye:ih_fov=180:iv_fov=180. Modes, for a lens
// on the ceiling but for 7, each view dewarped through a table built once
// per picture size, view size, mode and look-at:
//   0 (and any mode not named here) the whole picture;
//   1 one perspective view (90 degrees across, looking 45 degrees down);
//   2 two 180-degree panoramas of the ring around the lens, one above the
//     other, the lower one looking the other way;
//   3 four perspective views a quarter turn apart, in two rows of two;
//   4 one 360-degree panorama over the upper half of the window;
//   7 a 180-degree panorama of a lens on a wall.
// QD_SetLookAtParam steps one view (window: 0 to the mode's views less one,
// else -1): values [2] zoom (0.8 widens the view 1.25 times, -0.8 narrows
// it), [3] up and [4] right (1 turns by half a degree at the starting field
// of view, less when zoomed in); [0] and [1] are not used. The steps add up
// per view and are clamped: the field of view to its range, the direction
// so the view stays in the lens. A new mode starts every view afresh.
int QD_SetWindowMode(void* handle, int fisheyeMode);
int QD_SetLookAtParam(void* handle, int window, const _AV_LOOKAT_PARAM* lookAt);
// Shapes drawn over every shown picture until cleared: the four corners
// joined by one-pixel lines in the colour's red, green and blue bytes. The
// corners are picture pixels mapped through the shown part, or, over
// dewarped fisheye views, window pixels from the corner of the view the
// shape's sub-view names (kept inside that view). Replaces the earlier
// shapes.
int QD_PaintShape(void* handle, const __tagQdPaintParam* shapes, int count);
int QD_PaintClean(void* handle);

// Stream recorder: writes downloaded frames to the file the record names
// (QuickTime, stream copy), from the first picture a decoder can start at
// once every parameter set is known, in decode order with presentation
// times from the pictures' order. The first frame supplies parameter sets
// and is not written itself; a video codec of 0 is taken as H.264. Audio
// frames are accepted and not written. Close gives -1 when nothing playable
// was written (the empty file is removed).
int QD_OpenStreamRecord(const __tagQdExportRecordParam* record, const _AV_STREAM_INFO* info, void** handle,
                        const void* firstFrame, int firstLength);
int QD_InputRecordData(void* handle, const void* data, int length, const _AV_FRAME_INFO* frame);
int QD_CloseStreamRecord(void* handle);

} // extern "C"
