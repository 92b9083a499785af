// Interface of the display bridge (QDDisplay): its own records, enumerations
// and callback types, and the entry points the client SDK looks up by name.
// The bridge keeps no global state: what it owns hangs off the codec
// context's object slot. An entry that creates or closes an object returns
// 1 on success; forwarding entries return the player's result (0 or more is
// success); -1 always means the call was refused.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdContext.h>
#include <qd/QdRecords.h>

// ---------------------------------------------------------------------------
// Records

// A rectangle in picture pixels; the bridge passes it on uninterpreted.
typedef struct __tagQdRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} QD_RECT;
static_assert(sizeof(__tagQdRect) == 16);
static_assert(offsetof(__tagQdRect, left) == 0);
static_assert(offsetof(__tagQdRect, top) == 4);
static_assert(offsetof(__tagQdRect, right) == 8);
static_assert(offsetof(__tagQdRect, bottom) == 12);
static_assert(std::is_standard_layout_v<__tagQdRect> && std::is_trivially_copyable_v<__tagQdRect>);

// One corner of a painted shape.
typedef struct __tagQdPoint {
    int32_t x;
    int32_t y;
} QD_POINT;
static_assert(sizeof(__tagQdPoint) == 8);
static_assert(offsetof(__tagQdPoint, x) == 0);
static_assert(offsetof(__tagQdPoint, y) == 4);
static_assert(std::is_standard_layout_v<__tagQdPoint> && std::is_trivially_copyable_v<__tagQdPoint>);

// A shape drawn over the picture; passed to the player unread. Only the
// size and field order are fixed; the offsets follow from natural
// alignment. The client writes colour 0, 0, 255, 255 and values 2, 0, 1.
typedef struct __tagQdPaintParam {
    int32_t subView;
    __tagQdPoint corners[4];   // top-left, top-right, bottom-right, bottom-left
    uint8_t colour[4];
    int32_t value40;
    int32_t value44;
    int32_t value48;
} QD_PAINT_PARAM;
static_assert(sizeof(__tagQdPaintParam) == 52);
static_assert(offsetof(__tagQdPaintParam, subView) == 0);
static_assert(offsetof(__tagQdPaintParam, corners) == 4);
static_assert(offsetof(__tagQdPaintParam, colour) == 36);
static_assert(offsetof(__tagQdPaintParam, value40) == 40);
static_assert(offsetof(__tagQdPaintParam, value44) == 44);
static_assert(offsetof(__tagQdPaintParam, value48) == 48);
static_assert(std::is_standard_layout_v<__tagQdPaintParam> && std::is_trivially_copyable_v<__tagQdPaintParam>);

// A local recording or an export file.
typedef struct __tagQdExportRecordParam {
    char path[1024];           // output file, UTF-8
    int32_t fileType;          // callers pass 3
    int32_t recordValue;       // handed to the player's record start; the live view passes 1800
    int32_t value1032;         // not read by the bridge
} QD_EXPORT_RECORD_PARAM;
static_assert(sizeof(__tagQdExportRecordParam) == 1036);
static_assert(offsetof(__tagQdExportRecordParam, path) == 0);
static_assert(offsetof(__tagQdExportRecordParam, fileType) == 1024);
static_assert(offsetof(__tagQdExportRecordParam, recordValue) == 1028);
static_assert(offsetof(__tagQdExportRecordParam, value1032) == 1032);
static_assert(std::is_standard_layout_v<__tagQdExportRecordParam> && std::is_trivially_copyable_v<__tagQdExportRecordParam>);

// A picture taken from a recorded file. The player receives the three values
// in the order value2052, value2056, value2048.
typedef struct __tagQdSliceInfo {
    char recordedFile[1024];
    char pictureFile[1024];    // written
    int32_t value2048;         // third value to the player
    int32_t value2052;         // first value
    int32_t value2056;         // second value
    int32_t videoCodec;        // 96 H.264, 150 H.265 (150 is refused)
} QD_SLICE_INFO;
static_assert(sizeof(__tagQdSliceInfo) == 2064);
static_assert(offsetof(__tagQdSliceInfo, recordedFile) == 0);
static_assert(offsetof(__tagQdSliceInfo, pictureFile) == 1024);
static_assert(offsetof(__tagQdSliceInfo, value2048) == 2048);
static_assert(offsetof(__tagQdSliceInfo, value2052) == 2052);
static_assert(offsetof(__tagQdSliceInfo, value2056) == 2056);
static_assert(offsetof(__tagQdSliceInfo, videoCodec) == 2060);
static_assert(std::is_standard_layout_v<__tagQdSliceInfo> && std::is_trivially_copyable_v<__tagQdSliceInfo>);

// A fisheye view direction, copied to the player in order. The client
// writes [0] 0, [1] 0, [2] zoom step, [3] vertical step, [4] horizontal
// step, starting from all zero.
typedef struct __tagQdFisheyeLookAtParam {
    float value[5];
} QD_FISHEYE_LOOKAT_PARAM;
static_assert(sizeof(__tagQdFisheyeLookAtParam) == 20);
static_assert(offsetof(__tagQdFisheyeLookAtParam, value) == 0);
static_assert(std::is_standard_layout_v<__tagQdFisheyeLookAtParam> && std::is_trivially_copyable_v<__tagQdFisheyeLookAtParam>);

// ---------------------------------------------------------------------------
// Enumerations

// Display type of the player; read when playing starts. 1 is used for
// fisheye cameras; any value but 1 and 2 selects type 0.
typedef enum __enumQdDisplayMode : int32_t {
    QD_DISPLAY_MODE_NORMAL = 0,
    QD_DISPLAY_MODE_1 = 1,
    QD_DISPLAY_MODE_2 = 2,
} QD_DISPLAY_MODE;
static_assert(sizeof(__enumQdDisplayMode) == 4);

// Fisheye window mode, passed to the player unchanged. The comment gives the
// number of sub-views.
typedef enum __enumQdFishEyeMode : int32_t {
    QD_FISHEYE_MODE_FISHEYE = 0,        // 1
    QD_FISHEYE_MODE_SINGLE = 1,         // 1, single screen expansion
    QD_FISHEYE_MODE_DOUBLE = 2,         // 2, one column, two rows
    QD_FISHEYE_MODE_QUAD = 3,           // 4, two columns, two rows
    QD_FISHEYE_MODE_PANORAMIC = 4,      // 1, panoramic single screen expansion
    QD_FISHEYE_MODE_WALL_MOUNTED = 7,   // 1
} QD_FISHEYE_MODE;
static_assert(sizeof(__enumQdFishEyeMode) == 4);

// Snapshot picture type: accepted and ignored (the player always gets 0).
typedef enum __enumQdPictureType : int32_t {
    QD_PICTURE_TYPE_DEFAULT = 0,
} QD_PICTURE_TYPE;
static_assert(sizeof(__enumQdPictureType) == 4);

// Types given to the message callback for the player messages 256 to 259.
// 26 and 28 end a local recording (write error, part length reached).
typedef enum __enumQdMessageType : int32_t {
    QD_MESSAGE_PLAYER_256 = 25,
    QD_MESSAGE_RECORD_WRITE_ERROR = 26,
    QD_MESSAGE_PLAYER_258 = 27,
    QD_MESSAGE_RECORD_PART_LENGTH = 28,
} QD_MESSAGE_TYPE;
static_assert(sizeof(__enumQdMessageType) == 4);

// ---------------------------------------------------------------------------
// Callback types (run on the player's threads, with the user value given at
// registration)

// Once per rendered picture, with the player's drawing context.
typedef void (*QdDrawCallback)(void* drawingContext, void* user);
// Once per decoded frame: a zeroed record with only the frame time (seconds)
// filled. The result is ignored.
typedef int (*QdPlayerPositionCallback)(__tagQdPositionParam* position, void* user);
// Player messages, with the display's copy of the last local recording
// record. The result is ignored.
typedef int (*QdPlayerMessageCallback)(__enumQdMessageType type, __tagQdExportRecordParam* record, void* user);

// ---------------------------------------------------------------------------
// Entry points, exported under their plain names

extern "C" {

// First and last call of a process; both do nothing and give 1.
int QdCodecOutputInitialize(int reserved);
int QdCodecOutputCleanup(int reserved);

// Creates the display object for the context's kind (1 file, 2 stream) and
// opens the player: 1, or -1.
int QdOpenCodecObject(__tagQdCodecContext* codec);
// Not supported: -1.
int QdSetCodecVolume(__tagQdCodecContext* codec, int volume);
// Empties the window context's object slot; the window is the caller's.
int QdCreatePlayWindow(__tagQdWindowContext* window);
// Not supported: -1.
int QdCaptureWindowScreen(__tagQdWindowContext* window, void* buffer);
int QdStartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window);
// Not supported: -1 (the callback's shape is not defined).
int QdSetCodecCallback(__tagQdCodecContext* codec, int value1, int value2, int value3, void* callback, void* user);
int QdSetVideoDrawCallback(__tagQdCodecContext* codec, QdDrawCallback callback, void* user);
int QdSetPlayerPositionCallback(__tagQdCodecContext* codec, QdPlayerPositionCallback callback, void* user);
int QdSetPlayerMessageCallback(__tagQdCodecContext* codec, QdPlayerMessageCallback callback, void* user);
// One frame of the stream; -1 for a dropped frame and on a file display.
int QdInputData(__tagQdCodecContext* codec, __tagQdDataParam* data);
int QdGetVideoSize(__tagQdCodecContext* codec, int* width, int* height);
int QdStopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window);
// Not supported: -1 (spelled this way in the interface).
int QdDestoryPlayWindow(__tagQdWindowContext* window);
// Closes and destroys the display object; the slot is empty afterwards.
int QdCloseCodecObject(__tagQdCodecContext* codec);
int QdPaintShape(__tagQdCodecContext* codec, __tagQdPaintParam* shapes, int count);
int QdPaintClean(__tagQdCodecContext* codec);
// Needs no codec object; the first argument is not read.
int QdSnapshotFromFile(void* reserved, __tagQdSliceInfo* slice);
// Null shows the whole picture.
int QdShowRect(__tagQdCodecContext* codec, __tagQdRect* rect);
int QdOpenSound(__tagQdCodecContext* codec);
int QdCloseSound(__tagQdCodecContext* codec);
// Local recording of the shown stream.
int QdStartRecord(__tagQdCodecContext* codec, __tagQdExportRecordParam* record);
int QdStopRecord(__tagQdCodecContext* codec);
int QdSnapshot(__tagQdCodecContext* codec, const char* path, __enumQdPictureType type);
int QdRefreshWindow(__tagQdCodecContext* codec);
// Pause, resume, speed, seek (clears the buffer), single frame.
int QdPlayerCtrl(__tagQdCodecContext* codec, __tagQdPlayBackCtrl* control);
// Export recording: the caller leaves the first frame (__tagQdDataParam*)
// in the object slot before the create call, which always empties it.
int QdCreateRecordObject(__tagQdCodecContext* codec, __tagQdExportRecordParam* record);
int QdInputRecordData(__tagQdCodecContext* codec, __tagQdDataParam* data);
int QdCloseRecordObject(__tagQdCodecContext* codec);
int QdSetDisplayMode(__tagQdCodecContext* codec, __enumQdDisplayMode mode);
// Not supported: -1.
int QdAddFisheyeWindow(__tagQdCodecContext* codec, __enumQdFishEyeMode mode);
// Not supported: -1.
int QdRemoveFisheyeWindow(__tagQdCodecContext* codec, int window);
int QdSetFishEyeMode(__tagQdCodecContext* codec, int window, __enumQdFishEyeMode mode);
// Not supported: -1.
int QdSetViewport(__tagQdCodecContext* codec, int window, __tagQdRect* rect);
int QdSetFisheyeLookAt(__tagQdCodecContext* codec, int window, __tagQdFisheyeLookAtParam* lookAt);

} // extern "C"

// Function-pointer types of the entries, for lookups by name; taken from
// the declarations so they cannot drift.
typedef decltype(&QdCodecOutputInitialize) PFN_QdCodecOutputInitialize;
typedef decltype(&QdCodecOutputCleanup) PFN_QdCodecOutputCleanup;
typedef decltype(&QdOpenCodecObject) PFN_QdOpenCodecObject;
typedef decltype(&QdSetCodecVolume) PFN_QdSetCodecVolume;
typedef decltype(&QdCreatePlayWindow) PFN_QdCreatePlayWindow;
typedef decltype(&QdCaptureWindowScreen) PFN_QdCaptureWindowScreen;
typedef decltype(&QdStartPlay) PFN_QdStartPlay;
typedef decltype(&QdSetCodecCallback) PFN_QdSetCodecCallback;
typedef decltype(&QdSetVideoDrawCallback) PFN_QdSetVideoDrawCallback;
typedef decltype(&QdSetPlayerPositionCallback) PFN_QdSetPlayerPositionCallback;
typedef decltype(&QdSetPlayerMessageCallback) PFN_QdSetPlayerMessageCallback;
typedef decltype(&QdInputData) PFN_QdInputData;
typedef decltype(&QdGetVideoSize) PFN_QdGetVideoSize;
typedef decltype(&QdStopPlay) PFN_QdStopPlay;
typedef decltype(&QdDestoryPlayWindow) PFN_QdDestoryPlayWindow;
typedef decltype(&QdCloseCodecObject) PFN_QdCloseCodecObject;
typedef decltype(&QdPaintShape) PFN_QdPaintShape;
typedef decltype(&QdPaintClean) PFN_QdPaintClean;
typedef decltype(&QdSnapshotFromFile) PFN_QdSnapshotFromFile;
typedef decltype(&QdShowRect) PFN_QdShowRect;
typedef decltype(&QdOpenSound) PFN_QdOpenSound;
typedef decltype(&QdCloseSound) PFN_QdCloseSound;
typedef decltype(&QdStartRecord) PFN_QdStartRecord;
typedef decltype(&QdStopRecord) PFN_QdStopRecord;
typedef decltype(&QdSnapshot) PFN_QdSnapshot;
typedef decltype(&QdRefreshWindow) PFN_QdRefreshWindow;
typedef decltype(&QdPlayerCtrl) PFN_QdPlayerCtrl;
typedef decltype(&QdCreateRecordObject) PFN_QdCreateRecordObject;
typedef decltype(&QdInputRecordData) PFN_QdInputRecordData;
typedef decltype(&QdCloseRecordObject) PFN_QdCloseRecordObject;
typedef decltype(&QdSetDisplayMode) PFN_QdSetDisplayMode;
typedef decltype(&QdAddFisheyeWindow) PFN_QdAddFisheyeWindow;
typedef decltype(&QdRemoveFisheyeWindow) PFN_QdRemoveFisheyeWindow;
typedef decltype(&QdSetFishEyeMode) PFN_QdSetFishEyeMode;
typedef decltype(&QdSetViewport) PFN_QdSetViewport;
typedef decltype(&QdSetFisheyeLookAt) PFN_QdSetFisheyeLookAt;
