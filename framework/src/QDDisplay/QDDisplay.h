// A display object: one player of the player library behind a codec
// context. The base holds what stream and file displays share and passes
// most operations straight to the player.
#pragma once

#include <avplayer/AvTypes.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>
#include <qd/QdRecords.h>

#include <atomic>

// A derived class opens the player in OpenCodec and ends it in CloseCodec; between the two,
// operations that need the player can work. It has to override those that depend on the source, as
// the base answers them with -1.
class QDDisplay {
public:
    QDDisplay();
    virtual ~QDDisplay();
    // Not copyable: the player is given this object's address as callback user, and two copies
    // would close the same handle.
    QDDisplay(const QDDisplay&) = delete;
    QDDisplay& operator=(const QDDisplay&) = delete;

    virtual int OpenCodec(__tagQdCodecContext* codec);
    virtual int StartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window);
    virtual int InputData(__tagQdDataParam* data);
    virtual int GetVideoSize(int* width, int* height);
    virtual int StopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window);
    virtual int ShowRect(__tagQdRect* rect);
    virtual int OpenSound();
    virtual int CloseSound();
    virtual int CloseCodec();
    virtual int StartRecord(__tagQdExportRecordParam* record);
    virtual int StopRecord();
    virtual int Snapshot(const char* path, __enumQdPictureType type);
    virtual int RefreshWindow();
    virtual int PlayerCtrl(__tagQdPlayBackCtrl* control);
    virtual int SetVideoDrawCallback(QdDrawCallback callback, void* user);
    virtual int SetPlayerPositionCallback(QdPlayerPositionCallback callback, void* user);
    virtual int SetPlayerMessageCallback(QdPlayerMessageCallback callback, void* user);
    virtual int SetDisplayMode(__enumQdDisplayMode mode);
    virtual int AddFisheyeWindow(__enumQdFishEyeMode mode);
    virtual int RemoveFisheyeWindow(int window);
    virtual int SetFishEyeMode(int window, __enumQdFishEyeMode mode);
    virtual int SetViewport(int window, __tagQdRect* rect);
    virtual int SetFisheyeLookAt(int window, __tagQdFisheyeLookAtParam* lookAt);
    virtual int PaintShape(__tagQdPaintParam* shapes, int count);
    virtual int PaintClean();

    static int SnapshotFromFile(__tagQdSliceInfo* slice);
    int GetDisplayType() const;
    void ProcessDrawCallback(void* drawingContext);
    int ProcessDecodeCallBack(const _AV_FRAME_INFO* frame);
    void ProcessMessageCallBack(void* handle, long message, void* data);

    // The speed step of a speed text ("1/16" -4 ... "16/1" 4; others 0).
    static long SpeedStep(const char* text, size_t width);

protected:
    // Dispatchers registered with the player, with the display as user.
    static int DrawDispatcher(void* handle, void* drawingContext, void* user);
    static int DecodeDispatcher(void* handle, char* plane0, char* plane1, char* plane2, int width, int height,
                                _AV_FRAME_INFO* frame, void* user);
    static int MessageDispatcher(void* handle, long message, void* data, void* user);

    // Lets a derived display that reopens its player tell which dispatchers to register again.
    bool HasDrawCallback() const { return m_drawCallback.load() != nullptr; }
    bool HasPositionCallback() const { return m_positionCallback.load() != nullptr; }

    // Null means no player. The derived close clears it, so a second close returns -1 and does not
    // reach the player.
    void* m_handle = nullptr;
    __tagQdRect m_rect{};
    // What a stream's player is opened with. QdStreamDisplay keeps it current, so a reopened
    // player gets the present codec.
    _AV_STREAM_INFO m_streamInfo{};
    // Set by a seek or when the player asks for a key frame; cleared by the next video frame a
    // decoder can resume from.
    bool m_waitKeyFrame = false;
    // The window last given to a stream's StartPlay, needed to play into it again after a reopen.
    __tagQdWindowContext m_window{};
    __tagQdExportRecordParam m_recordParam{};
    // Held here and not only in the player, so a mode chosen before play or before a reopen is
    // still applied.
    __enumQdDisplayMode m_displayMode = QD_DISPLAY_MODE_NORMAL;

private:
    // Read on the player's threads while the caller may register anew.
    std::atomic<QdDrawCallback> m_drawCallback{nullptr};
    std::atomic<void*> m_drawUser{nullptr};
    std::atomic<QdPlayerPositionCallback> m_positionCallback{nullptr};
    std::atomic<void*> m_positionUser{nullptr};
    std::atomic<QdPlayerMessageCallback> m_messageCallback{nullptr};
    std::atomic<void*> m_messageUser{nullptr};
};
