/*
 * Logs each record of a stream and then feeds it to a display stream object. The first header
 * record creates both contexts and opens the display; later video records go to the decoder, which
 * reports back through Position. m_mutex keeps feeding and closing apart, and m_closed makes
 * closing final.
 */
#include "DisplaySink.h"

#include "AccessPlugin.h"

#include <cstring>

namespace zul_host {

DisplaySink::DisplaySink() = default;

DisplaySink::~DisplaySink()
{
    Close();
}

int DisplaySink::Callback(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user)
{
    auto* self = static_cast<DisplaySink*>(user);
    DataLog::Callback(channel, data, &self->m_records);
    self->Feed(data);
    return 0;
}

void DisplaySink::Feed(__tagQdDataParam* data)
{
    // Held across the display calls as well, so Close cannot free the codec context while a frame
    // is being fed.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed.load())
        return;
    DisplayBridge& display = DisplayBridge::instance();
    int kind = qd::mediaKindOf(data->header);
    // Until a header record (kind 2) has come there is nothing to decode with, so earlier video
    // and audio is dropped here, though it is still in the log.
    if (m_codec == nullptr) {
        if (kind != 2)
            return;
        m_codec = Alloc_CODEC_CONTEXT();
        m_codec->kind = qd::codec_kind::Stream;
        std::memcpy(m_codec->body, &data->header, sizeof(data->header));
        __tagQdWindowDesc description{nullptr, nullptr};
        m_window = Alloc_WINDOW_CONTEXT(&description);
        bool opened = display.QdOpenCodecObject(m_codec) == 1 && display.QdCreatePlayWindow(m_window) == 1 &&
                      display.QdStartPlay(m_codec, m_window) >= 0 &&
                      display.QdSetPlayerPositionCallback(m_codec, &DisplaySink::Position, this) == 0;
        // After a failed opening m_codec stays set and m_opened false, so a later header does not
        // try again and no video is fed.
        m_opened.store(opened);
        return;
    }
    if (kind == 0 && m_opened.load())
        display.QdInputData(m_codec, data);
}

int DisplaySink::Position(__tagQdPositionParam*, void* user)
{
    // An atomic count without the mutex, so this can run even while Feed or Close holds it.
    ++static_cast<DisplaySink*>(user)->m_decoded;
    return 0;
}

bool DisplaySink::VideoSize(int& width, int& height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_opened.load())
        return false;
    return DisplayBridge::instance().QdGetVideoSize(m_codec, &width, &height) >= 0;
}

void DisplaySink::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first call gets past this, so the destructor does nothing after an explicit Close.
    if (m_closed.exchange(true))
        return;
    DisplayBridge& display = DisplayBridge::instance();
    if (m_codec != nullptr) {
        if (m_opened.load()) {
            display.QdStopPlay(m_codec, m_window);
            display.QdCloseCodecObject(m_codec);
        }
        Free_CODEC_CONTEXT(m_codec);
        m_codec = nullptr;
    }
    if (m_window != nullptr) {
        Free_WINDOW_CONTEXT(m_window);
        m_window = nullptr;
    }
}

}  // namespace zul_host
