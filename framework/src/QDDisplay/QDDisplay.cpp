/*
 * Forwards display operations to the player library through m_handle and turns the player's
 * callbacks into calls of the registered client functions. Opening, playing, feeding, stopping and
 * closing return -1 here, because they depend on the source and are left to the derived displays.
 * The player knows a display only as the user pointer of the static dispatchers; these cast it
 * back and call the matching Process method, which loads the client's callback and user from
 * atomics.
 */
#include "QDDisplay.h"

#include <qd/QdBase.h>
#include <qd/QdEvents.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kCodecH265 = 150;

} // namespace

QDDisplay::QDDisplay() = default;

// Does not close the player: from here a virtual CloseCodec call would reach only the base
// version, so the owner has to call CloseCodec before the delete.
QDDisplay::~QDDisplay()
{
    std::printf("QDDisplay::~QDDisplay()\n");
}

int QDDisplay::OpenCodec(__tagQdCodecContext*)
{
    return -1;
}

int QDDisplay::StartPlay(__tagQdCodecContext*, __tagQdWindowContext*)
{
    return -1;
}

int QDDisplay::InputData(__tagQdDataParam*)
{
    return -1;
}

int QDDisplay::GetVideoSize(int* width, int* height)
{
    if (m_handle == nullptr)
        return -1;
    return QD_GetPictureSize(m_handle, width, height);
}

int QDDisplay::StopPlay(__tagQdCodecContext*, __tagQdWindowContext*)
{
    return -1;
}

int QDDisplay::ShowRect(__tagQdRect* rect)
{
    if (m_handle == nullptr)
        return -1;
    // Null clears the kept rectangle and goes on as null. Otherwise the player gets the address of
    // the member, which lasts as long as the display, and not that of the caller's struct.
    m_rect = __tagQdRect{};
    if (rect == nullptr) {
        QD_ShowRect(m_handle, nullptr);
        return 0;
    }
    m_rect = *rect;
    QD_ShowRect(m_handle, &m_rect);
    return 0;
}

int QDDisplay::OpenSound()
{
    if (m_handle == nullptr)
        return -1;
    return QD_OpenSound(m_handle);
}

int QDDisplay::CloseSound()
{
    if (m_handle == nullptr)
        return -1;
    return QD_CloseSound(m_handle);
}

int QDDisplay::CloseCodec()
{
    return -1;
}

int QDDisplay::StartRecord(__tagQdExportRecordParam* record)
{
    if (m_handle == nullptr || record == nullptr)
        return -1;
    // Copied before the recording starts, since ProcessMessageCallBack hands this copy to the
    // client.
    m_recordParam = *record;
    return QD_StartRecord(m_handle, record, record->recordValue);
}

int QDDisplay::StopRecord()
{
    if (m_handle == nullptr)
        return -1;
    QD_StopRecord(m_handle);
    return 0;
}

int QDDisplay::Snapshot(const char* path, __enumQdPictureType)
{
    if (m_handle == nullptr)
        return -1;
    return QD_Snapshot(m_handle, path, 0);
}

int QDDisplay::RefreshWindow()
{
    if (m_handle == nullptr)
        return -1;
    return QD_Refresh(m_handle);
}

// The step is the exponent of two of the speed: "4/1" is 2, "1/8" is -3. The text has to match
// exactly, so "3/1" gives 0, the same as "1/1".
long QDDisplay::SpeedStep(const char* text, size_t width)
{
    static const struct {
        const char* text;
        long step;
    } kSteps[] = {{"1/16", -4}, {"1/8", -3}, {"1/4", -2}, {"1/2", -1}, {"1/1", 0},
                  {"2/1", 1},   {"4/1", 2},  {"8/1", 3},  {"16/1", 4}};
    std::string speed = qd::readText(text, width);
    for (const auto& entry : kSteps) {
        if (speed == entry.text)
            return entry.step;
    }
    return 0;
}

int QDDisplay::PlayerCtrl(__tagQdPlayBackCtrl* control)
{
    if (m_handle == nullptr || control == nullptr)
        return -1;
    switch (control->code) {
    case qd::playback_ctrl::Pause:
        return QD_Pause(m_handle, 1);
    case qd::playback_ctrl::Resume:
        return QD_Pause(m_handle, 0);
    case qd::playback_ctrl::Speed:
        return QD_SetSpeed(m_handle, SpeedStep(control->speed, sizeof(control->speed)));
    case qd::playback_ctrl::Seek:
        // Frames after a seek may build on pictures the player no longer has, so
        // QdStreamDisplay::InputData turns video away until a key frame comes.
        m_waitKeyFrame = true;
        return QD_ResetVideoBuffer(m_handle);
    case qd::playback_ctrl::SingleFrame:
        return QD_OneByOne(m_handle);
    default:
        return -1;
    }
}

int QDDisplay::SetVideoDrawCallback(QdDrawCallback callback, void* user)
{
    if (m_handle == nullptr)
        return -1;
    int result = QD_SetDrawCallBack(m_handle, DrawDispatcher, this);
    // The user is stored before the callback, and ProcessDrawCallback loads them in the opposite
    // order, so a new callback is not called with the user of the one before. If the player
    // refuses the dispatcher, the earlier pair stays.
    if (result == 0) {
        m_drawUser.store(user);
        m_drawCallback.store(callback);
    }
    return result;
}

int QDDisplay::SetPlayerPositionCallback(QdPlayerPositionCallback callback, void* user)
{
    if (m_handle == nullptr)
        return -1;
    int result = QD_SetDecodeCallBack(m_handle, DecodeDispatcher, this);
    if (result == 0) {
        m_positionUser.store(user);
        m_positionCallback.store(callback);
    }
    return result;
}

// Needs no player: QdStreamDisplay registers MessageDispatcher whenever it opens one, so a client
// set beforehand is in place from the first message and stays so when the player is reopened.
int QDDisplay::SetPlayerMessageCallback(QdPlayerMessageCallback callback, void* user)
{
    m_messageUser.store(user);
    m_messageCallback.store(callback);
    return 0;
}

// Takes effect the next time a stream display calls QD_Play2 with GetDisplayType; a running player
// is not told.
int QDDisplay::SetDisplayMode(__enumQdDisplayMode mode)
{
    m_displayMode = mode;
    return 0;
}

int QDDisplay::AddFisheyeWindow(__enumQdFishEyeMode)
{
    return -1;
}

int QDDisplay::RemoveFisheyeWindow(int)
{
    return -1;
}

int QDDisplay::SetFishEyeMode(int, __enumQdFishEyeMode mode)
{
    if (m_handle == nullptr)
        return -1;
    QD_SetWindowMode(m_handle, mode);
    return 0;
}

int QDDisplay::SetViewport(int, __tagQdRect*)
{
    return -1;
}

int QDDisplay::SetFisheyeLookAt(int window, __tagQdFisheyeLookAtParam* lookAt)
{
    if (m_handle == nullptr || lookAt == nullptr)
        return -1;
    _AV_LOOKAT_PARAM copy{};
    for (int i = 0; i < 5; ++i)
        copy.values[i] = lookAt->value[i];
    QD_SetLookAtParam(m_handle, window, &copy);
    return 0;
}

int QDDisplay::PaintShape(__tagQdPaintParam* shapes, int count)
{
    if (m_handle == nullptr)
        return -1;
    QD_PaintShape(m_handle, shapes, count);
    return 0;
}

int QDDisplay::PaintClean()
{
    if (m_handle == nullptr)
        return -1;
    QD_PaintClean(m_handle);
    return 0;
}

int QDDisplay::SnapshotFromFile(__tagQdSliceInfo* slice)
{
    // Needs neither a display nor a handle. An H.265 slice is refused before the player library is
    // asked.
    if (slice == nullptr || slice->videoCodec == kCodecH265)
        return -1;
    std::string recorded = qd::readText(slice->recordedFile);
    std::string picture = qd::readText(slice->pictureFile);
    return QD_SnapshotFromFile(recorded.c_str(), picture.c_str(), slice->value2052, slice->value2056,
                               slice->value2048);
}

// Modes other than these two, the normal one included, give type 0.
int QDDisplay::GetDisplayType() const
{
    if (m_displayMode == QD_DISPLAY_MODE_1)
        return 1;
    if (m_displayMode == QD_DISPLAY_MODE_2)
        return 2;
    return 0;
}

void QDDisplay::ProcessDrawCallback(void* drawingContext)
{
    // Loaded once into a local, so a client that unregisters between the test and the call cannot
    // turn it into a call of null.
    QdDrawCallback callback = m_drawCallback.load();
    if (callback != nullptr)
        callback(drawingContext, m_drawUser.load());
}

int QDDisplay::ProcessDecodeCallBack(const _AV_FRAME_INFO* frame)
{
    QdPlayerPositionCallback callback = m_positionCallback.load();
    if (callback == nullptr || frame == nullptr)
        return 0;
    // Only the time is filled in, the rest is zero. The struct lives on the stack, so the client
    // must copy what it wants to keep.
    __tagQdPositionParam position;
    std::memset(&position, 0, sizeof(position));
    position.time = frame->frameTime;
    callback(&position, m_positionUser.load());
    return 0;
}

void QDDisplay::ProcessMessageCallBack(void*, long message, void*)
{
    QdPlayerMessageCallback callback = m_messageCallback.load();
    if (callback == nullptr)
        return;
    // Other player messages have no message type and are not passed on.
    if (message < qd::display_message::PlayerFirst || message > qd::display_message::PlayerLast)
        return;
    // The distance from the start of the range is kept: PlayerFirst itself becomes First.
    auto type = static_cast<__enumQdMessageType>(message - qd::display_message::PlayerFirst +
                                                 qd::display_message::First);
    // The record parameter is all zero until StartRecord has stored one.
    callback(type, &m_recordParam, m_messageUser.load());
}

// The user is the display given at registration, so the display has to outlive the player that
// calls this.
int QDDisplay::DrawDispatcher(void*, void* drawingContext, void* user)
{
    if (user != nullptr)
        static_cast<QDDisplay*>(user)->ProcessDrawCallback(drawingContext);
    return 0;
}

// The picture planes and their size are not used; only the frame info goes on to the position
// callback.
int QDDisplay::DecodeDispatcher(void*, char*, char*, char*, int, int, _AV_FRAME_INFO* frame, void* user)
{
    if (user == nullptr)
        return 0;
    return static_cast<QDDisplay*>(user)->ProcessDecodeCallBack(frame);
}

int QDDisplay::MessageDispatcher(void* handle, long message, void* data, void* user)
{
    if (user != nullptr)
        static_cast<QDDisplay*>(user)->ProcessMessageCallBack(handle, message, data);
    return 0;
}
