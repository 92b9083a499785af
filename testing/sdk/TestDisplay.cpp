// A display bridge that only records: every entry the client SDK calls,
// with the codec context's id, kind and stream header, so that tests see the
// calling order and when the contexts are freed.
#include "TestDisplayControl.h"

#include <qd/QdDisplayPlugin.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

// Implements the display bridge's entries without decoding or drawing: they record the call in one
// shared Display object and return at once. Opening a codec object registers its context id, the
// callback setters attach the SDK's callbacks to that id, and closing it removes them. A test
// reaches the same object through TestDisplay_Control to read the calls, raise messages or set the
// video size. One mutex guards this state and is released before a callback runs, so a callback
// may call entries again. The macro keeps the entries visible to dlsym even in a build that hides
// symbols by default.
#define TEST_DISPLAY_EXPORT __attribute__((visibility("default")))

using namespace sdk_test;

namespace {

// Each callback is kept with the user pointer it was registered with. The struct is copied out
// under the lock and called from the copy.
struct Callbacks {
    QdPlayerMessageCallback message = nullptr;
    void* messageUser = nullptr;
    QdPlayerPositionCallback position = nullptr;
    void* positionUser = nullptr;
};

class Display : public TestDisplayControl {
public:
    // Made at the first use and shared by the entries and the control side, so that the test sees
    // what the SDK calls.
    static Display& get()
    {
        static Display display;
        return display;
    }

    // The registered callbacks in m_open are left alone: they belong to contexts that may still be
    // open and go when those are closed.
    void reset() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_reportPositions = false;
        m_videoWidth = 640;
        m_videoHeight = 480;
        m_videoResult = 0;
    }

    void setVideoSize(int width, int height, int result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoWidth = width;
        m_videoHeight = height;
        m_videoResult = result;
    }

    // Both sizes are written whatever the result is, so a negative answer still fills them. The
    // pointers must not be null.
    int videoSize(int* width, int* height)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *width = m_videoWidth;
        *height = m_videoHeight;
        return m_videoResult;
    }

    std::vector<DisplayCall> calls() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    // Copies the callbacks under the lock, then calls them on a thread of its own without it. A
    // callback may therefore call display entries, which take the lock again. The join means that
    // the callbacks have returned when this does, so the caller must not hold a lock that they
    // need.
    void fireMessage(int type) override
    {
        std::vector<Callbacks> open;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_open)
                open.push_back(entry.second);
        }
        std::thread([open, type] {
            // One zeroed record is passed to the callbacks in turn; they get a valid pointer and
            // no data.
            __tagQdExportRecordParam record{};
            for (const Callbacks& c : open) {
                if (c.message != nullptr)
                    c.message(static_cast<__enumQdMessageType>(type), &record, c.messageUser);
            }
        }).join();
    }

    void setReportPositions(bool on) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reportPositions = on;
    }

    // Takes a snapshot of the arguments at the time of the call. The codec's fields and the bytes
    // are copied, because the caller may change or free them before the test reads the list.
    void record(const char* entry, __tagQdCodecContext* codec, __tagQdWindowContext* window = nullptr, int value = 0,
                const void* bytes = nullptr, size_t size = 0)
    {
        DisplayCall call;
        if (bytes != nullptr)
            call.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
        call.entry = entry;
        if (codec != nullptr) {
            call.codec = codec->header.id;
            call.kind = codec->kind;
            __tagQdStreamHeader header;
            // The body begins with the stream header, and a 32-bit value follows it directly.
            // Copying the bytes avoids any demand on the alignment of the body.
            std::memcpy(&header, codec->body, sizeof(header));
            call.videoCodec = header.videoCodec;
            std::memcpy(&call.start, codec->body + sizeof(header), sizeof(call.start));
        }
        if (window != nullptr)
            call.window = window->nativeWindow;
        call.value = value;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    // Stores the id alone, because the release function is handed just the common header. The
    // other fields keep their defaults, so kind is 0 here whatever kind the context had.
    void recordFree(uint32_t codec)
    {
        DisplayCall call;
        call.entry = "FreeCodecContext";
        call.codec = codec;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    // Starts with empty callbacks, so none set earlier under the same id is called for the new
    // object.
    void open(__tagQdCodecContext* codec)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open[codec->header.id] = Callbacks();
    }

    void close(__tagQdCodecContext* codec)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.erase(codec->header.id);
    }

    // A null callback switches the messages off, since fireMessage skips null ones.
    void setMessage(__tagQdCodecContext* codec, QdPlayerMessageCallback callback, void* user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open[codec->header.id].message = callback;
        m_open[codec->header.id].messageUser = user;
    }

    void setPosition(__tagQdCodecContext* codec, QdPlayerPositionCallback callback, void* user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open[codec->header.id].position = callback;
        m_open[codec->header.id].positionUser = user;
    }

    // Runs on the thread that called QdInputData. The callback is copied first and called after
    // the lock is released, so it may call back into the display.
    void reportPosition(__tagQdCodecContext* codec)
    {
        Callbacks c;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_reportPositions)
                return;
            c = m_open[codec->header.id];
        }
        if (c.position == nullptr)
            return;
        __tagQdPositionParam position;
        qd::zeroFill(position);
        c.position(&position, c.positionUser);
    }

private:
    std::mutex m_mutex;
    std::vector<DisplayCall> m_calls;
    // The callbacks by codec context id, from which fireMessage and reportPosition take their
    // copies.
    std::map<uint32_t, Callbacks> m_open;
    bool m_reportPositions = false;
    int m_videoWidth = 640;
    int m_videoHeight = 480;
    int m_videoResult = 0;
};

Display& display()
{
    return Display::get();
}

// Set as the release function of a context; it notes when the context is released and frees
// nothing itself.
void releaseCodec(__tagQdCommonContext* context)
{
    display().recordFree(context->id);
}

// Its address fills the object slot of a context where a non-null object is expected. Its value is
// not used.
int slotObject = 0;

} // namespace

extern "C" {

TEST_DISPLAY_EXPORT TestDisplayControl* TestDisplay_Control()
{
    return &display();
}

// The entries do not share one success value: this one answers 1 and QdStartPlay answers 0. Keep
// each value when changing an entry.
TEST_DISPLAY_EXPORT int QdCodecOutputInitialize(int)
{
    display().record("QdCodecOutputInitialize", nullptr);
    return 1;
}

TEST_DISPLAY_EXPORT int QdCodecOutputCleanup(int)
{
    display().record("QdCodecOutputCleanup", nullptr);
    return 1;
}

// The call is recorded before the header is changed. Setting the release function here is what
// makes the later FreeCodecContext entry appear in the list.
TEST_DISPLAY_EXPORT int QdOpenCodecObject(__tagQdCodecContext* codec)
{
    display().record("QdOpenCodecObject", codec);
    codec->header.object = &slotObject;
    codec->header.release = &releaseCodec;
    display().open(codec);
    return 1;
}

TEST_DISPLAY_EXPORT int QdCreatePlayWindow(__tagQdWindowContext* window)
{
    display().record("QdCreatePlayWindow", nullptr, window);
    return 1;
}

TEST_DISPLAY_EXPORT int QdStartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window)
{
    display().record("QdStartPlay", codec, window);
    return 0;
}

TEST_DISPLAY_EXPORT int QdSetVideoDrawCallback(__tagQdCodecContext* codec, QdDrawCallback, void*)
{
    display().record("QdSetVideoDrawCallback", codec);
    return 0;
}

// The callback is called from QdInputData, and only while setReportPositions is on.
TEST_DISPLAY_EXPORT int QdSetPlayerPositionCallback(__tagQdCodecContext* codec, QdPlayerPositionCallback callback,
                                                    void* user)
{
    display().record("QdSetPlayerPositionCallback", codec);
    display().setPosition(codec, callback, user);
    return 0;
}

TEST_DISPLAY_EXPORT int QdSetPlayerMessageCallback(__tagQdCodecContext* codec, QdPlayerMessageCallback callback,
                                                   void* user)
{
    display().record("QdSetPlayerMessageCallback", codec);
    display().setMessage(codec, callback, user);
    return 0;
}

// The input is recorded first, so it stands in the list before any entry the position callback
// calls. The frame's data is not looked at.
TEST_DISPLAY_EXPORT int QdInputData(__tagQdCodecContext* codec, __tagQdDataParam*)
{
    display().record("QdInputData", codec);
    display().reportPosition(codec);
    return 0;
}

TEST_DISPLAY_EXPORT int QdGetVideoSize(__tagQdCodecContext* codec, int* width, int* height)
{
    display().record("QdGetVideoSize", codec);
    return display().videoSize(width, height);
}

TEST_DISPLAY_EXPORT int QdStopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window)
{
    display().record("QdStopPlay", codec, window);
    return 0;
}

// Removes the callbacks and empties the object slot but keeps the release function, so releasing
// the context after the close is still recorded.
TEST_DISPLAY_EXPORT int QdCloseCodecObject(__tagQdCodecContext* codec)
{
    display().record("QdCloseCodecObject", codec);
    display().close(codec);
    codec->header.object = nullptr;
    return 1;
}

TEST_DISPLAY_EXPORT int QdPaintShape(__tagQdCodecContext* codec, __tagQdPaintParam* shapes, int count)
{
    // The whole array is copied: two shapes give twice the size of one. With no shapes the bytes
    // stay empty, while the value still holds the count passed.
    display().record("QdPaintShape", codec, nullptr, count, shapes,
                     shapes != nullptr && count > 0 ? sizeof(*shapes) * static_cast<size_t>(count) : 0);
    return 0;
}

TEST_DISPLAY_EXPORT int QdPaintClean(__tagQdCodecContext* codec)
{
    display().record("QdPaintClean", codec);
    return 0;
}

TEST_DISPLAY_EXPORT int QdShowRect(__tagQdCodecContext* codec, __tagQdRect* rect)
{
    display().record("QdShowRect", codec, nullptr, 0, rect, rect != nullptr ? sizeof(*rect) : 0);
    return 0;
}

TEST_DISPLAY_EXPORT int QdOpenSound(__tagQdCodecContext* codec)
{
    display().record("QdOpenSound", codec);
    return 0;
}

TEST_DISPLAY_EXPORT int QdCloseSound(__tagQdCodecContext* codec)
{
    display().record("QdCloseSound", codec);
    return 0;
}

TEST_DISPLAY_EXPORT int QdStartRecord(__tagQdCodecContext* codec, __tagQdExportRecordParam* record)
{
    display().record("QdStartRecord", codec, nullptr, record != nullptr ? record->recordValue : 0);
    return 0;
}

TEST_DISPLAY_EXPORT int QdStopRecord(__tagQdCodecContext* codec)
{
    display().record("QdStopRecord", codec);
    return 0;
}

// The file name and the picture type are not recorded.
TEST_DISPLAY_EXPORT int QdSnapshot(__tagQdCodecContext* codec, const char*, __enumQdPictureType)
{
    display().record("QdSnapshot", codec);
    return 0;
}

TEST_DISPLAY_EXPORT int QdRefreshWindow(__tagQdCodecContext* codec)
{
    display().record("QdRefreshWindow", codec);
    return 0;
}

// A missing control is recorded as -1, which keeps it apart from a control with code 0.
TEST_DISPLAY_EXPORT int QdPlayerCtrl(__tagQdCodecContext* codec, __tagQdPlayBackCtrl* control)
{
    display().record("QdPlayerCtrl", codec, nullptr, control != nullptr ? control->code : -1);
    return 0;
}

TEST_DISPLAY_EXPORT int QdCreateRecordObject(__tagQdCodecContext* codec, __tagQdExportRecordParam*)
{
    // value: 1 when the first frame was left in the object slot.
    display().record("QdCreateRecordObject", codec, nullptr, codec->header.object != nullptr ? 1 : 0);
    // The slot may be overwritten only now, because the record call above has just read what the
    // caller left in it.
    codec->header.object = &slotObject;
    codec->header.release = &releaseCodec;
    return 1;
}

// The frame's time stamp becomes the recorded value, so a test can check which frames were written
// and in what order; without a frame it is 0.
TEST_DISPLAY_EXPORT int QdInputRecordData(__tagQdCodecContext* codec, __tagQdDataParam* data)
{
    display().record("QdInputRecordData", codec, nullptr, data != nullptr ? static_cast<int>(data->header.timeStamp) : 0);
    return 0;
}

// Answers 0, unlike QdCloseCodecObject, and removes no callbacks, since creating a record object
// registers none.
TEST_DISPLAY_EXPORT int QdCloseRecordObject(__tagQdCodecContext* codec)
{
    display().record("QdCloseRecordObject", codec);
    codec->header.object = nullptr;
    return 0;
}

TEST_DISPLAY_EXPORT int QdSetDisplayMode(__tagQdCodecContext* codec, __enumQdDisplayMode mode)
{
    display().record("QdSetDisplayMode", codec, nullptr, mode);
    return 0;
}

// Only the mode is recorded, not the number passed before it.
TEST_DISPLAY_EXPORT int QdSetFishEyeMode(__tagQdCodecContext* codec, int, __enumQdFishEyeMode mode)
{
    display().record("QdSetFishEyeMode", codec, nullptr, mode);
    return 0;
}

// The sub-view is the value, and the look-at record is kept byte by byte.
TEST_DISPLAY_EXPORT int QdSetFisheyeLookAt(__tagQdCodecContext* codec, int subView,
                                           __tagQdFisheyeLookAtParam* lookAt)
{
    display().record("QdSetFisheyeLookAt", codec, nullptr, subView, lookAt, lookAt != nullptr ? sizeof(*lookAt) : 0);
    return 0;
}

} // extern "C"
