/*
 * Turns decoded pictures into pixels of an XImage and puts that image into a window. render leads
 * the work: it takes in pending X events, makes sure of images of the window's size, waits until
 * the server has let go of the next one, fills it with scaled or dewarped views, draws the shapes
 * over them and sends it. The drawing methods share m_data and m_stride, which render points at
 * the current image before it calls them. Shared images are held back by their pending flag until
 * a completion event clears it. X errors are counted per display, since requests without a reply
 * report failure in no other way.
 */
#include "X11Renderer.h"

#include <Logsmith/Logsmith.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace avplayer {
namespace {

// How long a shared image may stay with the server before the renderer
// makes sure with a round trip.
constexpr int kCompletionWaitMs = 200;

// Xlib's error handler is process-wide and its default ends the process.
// Errors on the players' own connections (a window closed under us, shared
// memory the server cannot reach) are counted, logged and ignored; others
// go to the handler that was there before.
std::mutex g_displaysMutex;
// Guarded by g_displaysMutex, since the error handler serves the connections of all renderers in
// the process.
std::map<Display*, unsigned> g_displays;   // errors seen on each
XErrorHandler g_previousHandler = nullptr;

// The count is raised under the lock, but logging and the earlier handler run after it is
// released, so a handler that takes long, or itself causes an X error, does not hold up or
// deadlock the others.
int onXError(Display* display, XErrorEvent* event)
{
    bool ours = false;
    {
        std::lock_guard<std::mutex> lock(g_displaysMutex);
        auto it = g_displays.find(display);
        ours = it != g_displays.end();
        if (ours)
            ++it->second;
    }
    if (ours || g_previousHandler == nullptr) {
        Jw_Write_Log(300, __FUNCTION__, "X error %d on request %d", event->error_code, event->request_code);
        return 0;
    }
    return g_previousHandler(display, event);
}

void registerDisplay(Display* display)
{
    static std::once_flag installed;
    // Installed once only: a second XSetErrorHandler would return onXError itself as the previous
    // handler, and a foreign error would then call it without end.
    std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(onXError); });
    std::lock_guard<std::mutex> lock(g_displaysMutex);
    // Starts from zero even if the address was used before: a closed connection's memory may be
    // handed out again for a new one.
    g_displays[display] = 0;
}

// Only the difference between two readings tells anything: read before a request and again after
// an XSync, it shows whether the server refused something in between.
unsigned errorsOf(Display* display)
{
    std::lock_guard<std::mutex> lock(g_displaysMutex);
    auto it = g_displays.find(display);
    return it == g_displays.end() ? 0 : it->second;
}

// Must come before XCloseDisplay, after which the address may belong to another connection. Errors
// arriving after this call go to the earlier handler.
void unregisterDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(g_displaysMutex);
    g_displays.erase(display);
}

// With low above high the result is low, so the lower bound holds even for an empty range.
int clampInt(int value, int low, int high)
{
    return std::max(low, std::min(high, value));
}

// A view's part of the window in window pixels; false when none of it is in
// the window.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Only the left and top edges decide whether the view is refused; width and height are cut to what
// the window has left and never fall below one pixel. The callers write into the image without
// further checks and rely on this.
bool pixelRect(const View& view, int windowWidth, int windowHeight, PixelRect& rect)
{
    rect.left = static_cast<int>(std::lround(view.left * windowWidth));
    rect.top = static_cast<int>(std::lround(view.top * windowHeight));
    if (rect.left < 0 || rect.top < 0 || rect.left >= windowWidth || rect.top >= windowHeight)
        return false;
    // Rounding both the edge and the size up could pass the window's end: in a window 1001 wide, a
    // view with left 0.5 and width 0.5 gets 501 and 501, and the width is cut to 1001 - 501 = 500.
    rect.width = clampInt(static_cast<int>(std::lround(view.width * windowWidth)), 1, windowWidth - rect.left);
    rect.height = clampInt(static_cast<int>(std::lround(view.height * windowHeight)), 1, windowHeight - rect.top);
    return true;
}

} // namespace

// One image of the renderer: its pixels in shared memory, or its own.
struct X11Renderer::Image {
    XImage* image = nullptr;
    bool shared = false;
    // Holds the server's id of the segment, by which handleEvents matches a completion event to
    // its image.
    XShmSegmentInfo segment{};
    bool pending = false;             // the server may still read it
    // Filled for plain images only. The XImage points into this vector, so it must not be resized
    // while the image lives.
    std::vector<uint32_t> pixels;
    // Points into the segment or into pixels, so drawing need not know which kind it has; stride
    // counts pixels, not bytes.
    uint32_t* data = nullptr;
    int stride = 0;
};

X11Renderer::X11Renderer(bool sharedMemory) : m_allowSharedMemory(sharedMemory)
{
}

X11Renderer::~X11Renderer()
{
    detach();
}

// Lets go of any earlier window first, so it may be called again. The members are set only after
// the window has been accepted; on failure the renderer stays detached.
bool X11Renderer::attach(unsigned long window)
{
    detach();
    if (window == 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Jw_Write_Log(300, __FUNCTION__, "no X server; decoding without drawing");
        return false;
    }
    // Comes before the first request that names the window, so that an invalid window is logged
    // here instead of reaching the default handler, which ends the process.
    registerDisplay(display);
    // The size from now on comes with the window's configure events. They
    // are asked for before the size is read: a resize by the program's own
    // connection in between would otherwise go unseen, and the pictures
    // stay at the first size in a corner of the window.
    XSelectInput(display, window, StructureNotifyMask);
    XWindowAttributes attributes;
    // This call waits for the server's reply, so an error from the XSelectInput before it has also
    // arrived by now, while the display is still registered. Depths 24 and 32 are the ones the 32
    // bit pixels written here are meant for.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || (attributes.depth != 24 && attributes.depth != 32)) {
        Jw_Write_Log(300, __FUNCTION__, "window 0x%lx cannot be drawn into", window);
        unregisterDisplay(display);
        XCloseDisplay(display);
        return false;
    }
    m_display = display;
    m_window = window;
    m_images.clear();
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    m_windowWidth = attributes.width;
    m_windowHeight = attributes.height;
    m_windowGone = false;
    m_gc = XCreateGC(display, window, 0, nullptr);
    // Extension events are numbered from a base the server chooses. -1 equals no event type and
    // also keeps ensureImages from trying shared memory.
    m_completionEvent = XShmQueryExtension(display) ? XShmGetEventBase(display) + ShmCompletion : -1;
    m_drawContext.display = display;
    m_drawContext.window = window;
    return true;
}

// May be called when nothing is attached. The images and the graphics context go before the
// connection they were made on.
void X11Renderer::detach()
{
    // The drawing threads end with the window they drew into.
    m_workers.reset();
    if (m_display == nullptr)
        return;
    releaseImages();
    if (m_gc != nullptr)
        XFreeGC(m_display, m_gc);
    m_gc = nullptr;
    // Selecting events on a destroyed window would only bring an error.
    if (!m_windowGone)
        XSelectInput(m_display, m_window, NoEventMask);
    // Brings in the errors of all requests so far while the display is still registered; later
    // ones would go to the earlier handler.
    XSync(m_display, False);
    unregisterDisplay(m_display);
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_window = 0;
    m_drawContext = _AV_DRAW_CONTEXT{};
}

// Never blocks: XPending sends what is buffered and counts the events that have arrived, and only
// those are read. Window size, window loss and finished shared puts all become known here, so
// waitForServer calls it as well as render.
void X11Renderer::handleEvents()
{
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == m_window) {
            m_windowWidth = event.xconfigure.width;
            m_windowHeight = event.xconfigure.height;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == m_window) {
            m_windowGone = true;
        } else if (event.type == m_completionEvent) {
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
            for (auto& image : m_images) {
                if (image->shared && image->segment.shmseg == done.shmseg)
                    image->pending = false;
            }
        }
    }
}

void X11Renderer::waitForServer(Image& image)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompletionWaitMs);
    while (image.pending) {
        // The queue is read before each poll because Xlib may already have taken the completion
        // off the socket; poll would then sleep although the event is there.
        handleEvents();
        if (!image.pending)
            return;
        // Worked out anew each turn, as any event wakes the poll: woken after 50 ms by a resize,
        // it waits at most 150 ms more.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    if (!image.pending)
        return;
    // No completion (the window went, say): once the server has answered
    // a round trip it has done with the image.
    XSync(m_display, False);
    handleEvents();
    image.pending = false;
}

// Each image is waited for before its memory goes. For a shared one the server detaches first,
// confirmed by the round trip, and then this side does. Setting m_next to 0 keeps render's index
// valid for the next, perhaps shorter, list.
void X11Renderer::releaseImages()
{
    for (auto& image : m_images) {
        waitForServer(*image);
        if (image->shared) {
            XShmDetach(m_display, &image->segment);
            XSync(m_display, False);
            shmdt(image->segment.shmaddr);
        }
        // XDestroyImage would otherwise free the pixels of a plain image, which belong to its
        // vector.
        image->image->data = nullptr;   // shared memory, or the image's own pixels
        XDestroyImage(image->image);
    }
    m_images.clear();
    m_next = 0;
    m_data = nullptr;
    m_sharedMemory = false;
}

// Returns null on any failure, with everything made so far released, so that ensureImages can fall
// back to a plain image.
std::unique_ptr<X11Renderer::Image> X11Renderer::createSharedImage(int width, int height)
{
    auto image = std::make_unique<Image>();
    image->segment.shmid = -1;
    XImage* created = XShmCreateImage(m_display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth),
                                      ZPixmap, nullptr, &image->segment, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height));
    if (created == nullptr)
        return nullptr;
    // Drawing writes one uint32_t for each pixel, so any other layout is refused.
    if (created->bits_per_pixel != 32) {
        XDestroyImage(created);
        return nullptr;
    }
    // The row length is the one Xlib computed, not width * 4 taken for granted: with 7680 bytes a
    // row and 1080 rows this asks for 8294400 bytes, and the stride below becomes 1920 pixels.
    size_t bytes = static_cast<size_t>(created->bytes_per_line) * static_cast<size_t>(created->height);
    image->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = image->segment.shmid >= 0 ? shmat(image->segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address == reinterpret_cast<void*>(-1)) {
        if (image->segment.shmid >= 0)
            shmctl(image->segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(created);
        return nullptr;
    }
    image->segment.shmaddr = static_cast<char*>(address);
    image->segment.readOnly = False;
    created->data = image->segment.shmaddr;
    // XShmAttach has no reply from the server, so its failure shows only as a higher error count
    // after the XSync.
    unsigned errors = errorsOf(m_display);
    XShmAttach(m_display, &image->segment);
    XSync(m_display, False);
    // Freed by the system once both sides have let go of it.
    shmctl(image->segment.shmid, IPC_RMID, nullptr);
    if (errorsOf(m_display) != errors) {
        // A server on another machine cannot reach our memory.
        shmdt(image->segment.shmaddr);
        created->data = nullptr;
        XDestroyImage(created);
        return nullptr;
    }
    image->image = created;
    image->shared = true;
    image->data = reinterpret_cast<uint32_t*>(created->data);
    image->stride = created->bytes_per_line / 4;
    return image;
}

// Needs no extension. The rows are packed, so the stride equals the width, and the pixels start
// out black.
std::unique_ptr<X11Renderer::Image> X11Renderer::createPlainImage(int width, int height)
{
    auto image = std::make_unique<Image>();
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    XImage* created = XCreateImage(m_display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap,
                                   0, reinterpret_cast<char*>(image->pixels.data()), static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 32, width * 4);
    if (created == nullptr || created->bits_per_pixel != 32) {
        if (created != nullptr) {
            created->data = nullptr;
            XDestroyImage(created);
        }
        return nullptr;
    }
    image->image = created;
    image->data = image->pixels.data();
    image->stride = width;
    return image;
}

// Keeps the images while the size stays the same and otherwise makes them anew. On success
// m_images is not empty and m_imageWidth and m_imageHeight give the bounds drawLine clips to.
// After a failure the list is empty, so the next picture tries again.
bool X11Renderer::ensureImages(int width, int height)
{
    if (!m_images.empty() && width == m_imageWidth && height == m_imageHeight)
        return true;
    releaseImages();
    if (m_allowSharedMemory && m_completionEvent >= 0) {
        // Both images or none: with one alone, each picture would have to wait for the server to
        // finish the last. After a failure shared memory stays off for this renderer, even for
        // later windows.
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<Image> image = createSharedImage(width, height);
            if (!image)
                break;
            m_images.push_back(std::move(image));
        }
        if (m_images.size() == 2) {
            m_sharedMemory = true;
        } else {
            Jw_Write_Log(300, __FUNCTION__, "no shared memory with the X server; pictures are sent whole");
            releaseImages();
            m_allowSharedMemory = false;
        }
    }
    if (m_images.empty()) {
        std::unique_ptr<Image> image = createPlainImage(width, height);
        if (!image)
            return false;
        m_images.push_back(std::move(image));
    }
    m_imageWidth = width;
    m_imageHeight = height;
    return true;
}

void X11Renderer::scaleView(const AVFrame* frame, const View& view, int windowWidth, int windowHeight)
{
    SourceRect source = view.source;
    // The corner is rounded down to even numbers so that it falls on a whole chroma sample in
    // subsampled formats: x 101 becomes 100, which is chroma column 50 in 4:2:0.
    source.x = clampInt(source.x, 0, frame->width - 1) & ~1;
    source.y = clampInt(source.y, 0, frame->height - 1) & ~1;
    source.width = clampInt(source.width, 2, frame->width - source.x);
    source.height = clampInt(source.height, 2, frame->height - source.y);
    PixelRect rect;
    if (!pixelRect(view, windowWidth, windowHeight, rect))
        return;
    int left = rect.left;
    int top = rect.top;
    int width = rect.width;
    int height = rect.height;
    // sws_getCachedContext returns the context it was given if the settings still fit, else frees
    // it and makes another; hence release, so that it is not freed twice. Views of different sizes
    // share m_scaler and so replace it in turn.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), source.width, source.height,
                                        static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_BGR0,
                                        SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // The source part is chosen by moving the plane pointers, not by copying. In planar 4:2:0 with
    // 10 bits, source (100, 60) starts luma at row 60, byte 200, and chroma at row 30, byte 100,
    // as (10 + 7) / 8 gives two bytes a sample.
    const uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
        bool chroma = plane == 1 || plane == 2;
        int shiftX = chroma ? descriptor->log2_chroma_w : 0;
        int shiftY = chroma ? descriptor->log2_chroma_h : 0;
        int bytesPerSample = (descriptor->comp[0].depth + 7) / 8;
        planes[plane] = frame->data[plane] + static_cast<ptrdiff_t>(source.y >> shiftY) * frame->linesize[plane] +
                        static_cast<ptrdiff_t>(source.x >> shiftX) * bytesPerSample;
    }
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(m_data + static_cast<size_t>(top) * m_stride + left), nullptr,
                          nullptr, nullptr};
    // The row length of the whole image, not of the view, so that each row lands below the last
    // and the pixels beside the view are left alone.
    int targetStride[4] = {m_stride * 4, 0, 0, 0};
    sws_scale(m_scaler.get(), planes, frame->linesize, 0, source.height, target, targetStride);
}

// Returns the frame itself or m_converted, which stays the renderer's and is overwritten by the
// next conversion. Null means that no copy could be made; dewarpViews then paints the views black.
const AVFrame* X11Renderer::dewarpable(const AVFrame* frame)
{
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P)
        return frame;
    // Another format (4:2:2, 10 bits) is dewarped from a 4:2:0 copy.
    m_converter.reset(sws_getCachedContext(m_converter.release(), frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                           AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!m_converter)
        return nullptr;
    if (!m_converted || m_converted->width != frame->width || m_converted->height != frame->height) {
        m_converted.reset(av_frame_alloc());
        if (!m_converted)
            return nullptr;
        m_converted->format = AV_PIX_FMT_YUV420P;
        m_converted->width = frame->width;
        m_converted->height = frame->height;
        if (av_frame_get_buffer(m_converted.get(), 0) < 0) {
            // A frame without buffers must not stay behind: its size would match at the next
            // picture and the scaler would write to null planes.
            m_converted.reset();
            return nullptr;
        }
    }
    sws_scale(m_converter.get(), frame->data, frame->linesize, 0, frame->height, m_converted->data,
              m_converted->linesize);
    return m_converted.get();
}

// Works in two rounds on the drawing threads: first the tables that no longer fit are built, then
// the picture is drawn in bands. The second round reads the tables of the first, so the two cannot
// be merged. Non-dewarped views are passed over but keep their index, which is also the index of
// their table.
void X11Renderer::dewarpViews(const AVFrame* frame, const std::vector<View>& views, int windowWidth,
                              int windowHeight)
{
    // The dewarped views with a part of the window.
    struct Drawn {
        size_t index = 0;
        PixelRect rect;
        uint32_t* corner = nullptr;
    };
    std::vector<Drawn> drawn;
    for (size_t i = 0; i < views.size(); ++i) {
        Drawn view;
        view.index = i;
        if (views[i].dewarp && pixelRect(views[i], windowWidth, windowHeight, view.rect)) {
            view.corner = m_data + static_cast<size_t>(view.rect.top) * m_stride + view.rect.left;
            drawn.push_back(view);
        }
    }
    // Only grows, and must do so before the workers start, as they hold references to the
    // elements.
    if (m_remaps.size() < views.size())
        m_remaps.resize(views.size());
    if (!m_workers) {
        // Threads beside this one, a core left for decoding, and no more
        // than drawing a picture keeps busy.
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        // Eight cores give min(5, 6) = 5 threads, four give 2, and two give none. An unknown
        // count, reported as 0, gives none as well.
        m_workers = std::make_unique<DrawWorkers>(std::max(0, std::min(kDrawThreads, cores - 2)));
        // One more than the threads, for the calling thread, which takes part in the drawing.
        m_bandConverters.resize(static_cast<size_t>(m_workers->threads()) + 1);
    }
    // A new picture size, view size or aim builds the view's table, each
    // view's at once.
    std::vector<size_t> builds;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const View& view = views[drawn[i].index];
        const FisheyeRemap& remap = m_remaps[drawn[i].index];
        if (frame != nullptr &&
            !remap.matches(frame->width, frame->height, drawn[i].rect.width, drawn[i].rect.height, view.camera))
            builds.push_back(i);
    }
    // Each part builds the table of a different view, so no two threads write to the same one;
    // only the counter is shared, and it is atomic. The list is empty when frame is null, so frame
    // may be used freely here.
    m_workers->run(static_cast<int>(builds.size()), [&](int part) {
        const Drawn& view = drawn[builds[static_cast<size_t>(part)]];
        FisheyeRemap& remap = m_remaps[view.index];
        remap.build(frame->width, frame->height, view.rect.width, view.rect.height, views[view.index].camera);
        // Its samples for the picture's row lengths too, while at it.
        remap.prepare(frame);
        ++m_remapBuilds;
    });
    // Then the bands of all views, spread over the threads.
    struct Band {
        const Drawn* view = nullptr;
        int band = 0;
    };
    // The bands point into drawn, which must not change from here on.
    std::vector<Band> bands;
    for (const Drawn& view : drawn) {
        FisheyeRemap& remap = m_remaps[view.index];
        if (frame != nullptr && remap.prepare(frame)) {
            for (int band = 0; band < remap.bands(); ++band)
                bands.push_back(Band{&view, band});
            continue;
        }
        // A picture that cannot be dewarped (too small, an odd format)
        // leaves the view black.
        for (int y = 0; y < view.rect.height; ++y)
            std::fill_n(view.corner + static_cast<size_t>(y) * m_stride, view.rect.width, 0u);
    }
    // The thread number picks the converter, so that no two bands running at once share one. A
    // band that cannot be drawn is painted black, as the image still holds an older picture; the
    // last band has only the rows left over, rect.height - top.
    m_workers->runOnThreads(static_cast<int>(bands.size()), [&](int part, int thread) {
        const Band& band = bands[static_cast<size_t>(part)];
        FisheyeRemap& remap = m_remaps[band.view->index];
        if (remap.applyBand(band.band, frame, band.view->corner, m_stride,
                            m_bandConverters[static_cast<size_t>(thread)]))
            return;
        const int top = band.band * FisheyeRemap::kBandRows;
        const int rows = std::min(FisheyeRemap::kBandRows, band.view->rect.height - top);
        for (int y = top; y < top + rows; ++y)
            std::fill_n(band.view->corner + static_cast<size_t>(y) * m_stride, band.view->rect.width, 0u);
    });
}

// Bresenham's method in whole numbers for all directions; both ends are drawn. From (0, 0) to (4,
// 2), dx is 4, dy is -2 and error starts at 2, which gives (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
// Points outside the image are walked over but not written.
void X11Renderer::drawLine(int x0, int y0, int x1, int y1, uint32_t colour)
{
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1;
    int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    // Limits the time spent on corners far outside the window. Each turn moves at least one axis,
    // since dy is not above 0 and dx not below it.
    for (int guard = 0; guard < 100000; ++guard) {
        if (x0 >= 0 && y0 >= 0 && x0 < m_imageWidth && y0 < m_imageHeight)
            m_data[static_cast<size_t>(y0) * m_stride + x0] = colour;
        if (x0 == x1 && y0 == y1)
            return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

// Maps corners from picture to window pixels. With source 1920 wide from 0, a window 1000 wide and
// a view with left 0.5 and width 0.5, corner x 960 becomes 500 + 960 * 500 / 1920 = 750. Lines are
// clipped to the image, not to the view.
void X11Renderer::drawShape(const __tagQdPaintParam& shape, const View& view, const AVFrame* frame, int windowWidth,
                            int windowHeight)
{
    const SourceRect& source = view.source;
    // An empty source would divide by zero below.
    if (source.width <= 0 || source.height <= 0 || frame->width <= 0)
        return;
    double scaleX = view.width * windowWidth / source.width;
    double scaleY = view.height * windowHeight / source.height;
    double offsetX = view.left * windowWidth;
    double offsetY = view.top * windowHeight;
    // Colour bytes are red, green, blue, alpha.
    uint32_t colour = (static_cast<uint32_t>(shape.colour[0]) << 16) | (static_cast<uint32_t>(shape.colour[1]) << 8) |
                      shape.colour[2];
    int xs[4];
    int ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = static_cast<int>(std::lround(offsetX + (shape.corners[i].x - source.x) * scaleX));
        ys[i] = static_cast<int>(std::lround(offsetY + (shape.corners[i].y - source.y) * scaleY));
    }
    for (int i = 0; i < 4; ++i)
        drawLine(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], colour);
}

// Corners count from the view's own corner and are not scaled; a shape naming no existing view, or
// one outside the window, is not drawn.
void X11Renderer::drawViewShape(const __tagQdPaintParam& shape, const std::vector<View>& views, int windowWidth,
                                int windowHeight)
{
    if (shape.subView < 0 || static_cast<size_t>(shape.subView) >= views.size())
        return;
    PixelRect rect;
    if (!pixelRect(views[static_cast<size_t>(shape.subView)], windowWidth, windowHeight, rect))
        return;
    uint32_t colour = (static_cast<uint32_t>(shape.colour[0]) << 16) | (static_cast<uint32_t>(shape.colour[1]) << 8) |
                      shape.colour[2];
    // A frame drawn on the view's far edges stays in the view.
    int xs[4];
    int ys[4];
    for (int i = 0; i < 4; ++i) {
        // In a view 400 pixels wide, corner x 400 is moved to 399, the last column.
        xs[i] = rect.left + clampInt(shape.corners[i].x, 0, rect.width - 1);
        ys[i] = rect.top + clampInt(shape.corners[i].y, 0, rect.height - 1);
    }
    for (int i = 0; i < 4; ++i)
        drawLine(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], colour);
}

bool X11Renderer::render(const AVFrame* frame, const std::vector<View>& views,
                         const std::vector<__tagQdPaintParam>& shapes)
{
    if (m_display == nullptr || frame == nullptr || frame->width <= 0 || views.empty())
        return false;
    handleEvents();
    if (m_windowGone || m_windowWidth <= 0 || m_windowHeight <= 0)
        return false;
    // Fixed for this picture: waitForServer also reads events and may change m_windowWidth and
    // m_windowHeight after the images were made, and drawing at a larger size would run past their
    // end.
    int width = m_windowWidth;
    int height = m_windowHeight;
    // Comes before the target is chosen, as it may replace all images and reset m_next.
    if (!ensureImages(width, height))
        return false;
    // The server may still be reading the picture this image held.
    Image& target = *m_images[m_next];
    waitForServer(target);
    m_data = target.data;
    m_stride = target.stride;
    // Views that tile the window leave nothing to clear.
    double covered = 0.0;
    for (const View& view : views)
        covered += view.width * view.height;
    // Slightly below 1 because fractions such as thirds need not add up exactly. When less is
    // covered the image is blackened first, or the gaps would show what it held before.
    if (covered < 0.999) {
        for (int y = 0; y < height; ++y)
            std::fill(m_data + static_cast<size_t>(y) * m_stride, m_data + static_cast<size_t>(y) * m_stride + width, 0);
    }
    bool dewarps = false;
    for (const View& view : views) {
        if (view.dewarp)
            dewarps = true;
        else
            scaleView(frame, view, width, height);
    }
    if (dewarps)
        dewarpViews(dewarpable(frame), views, width, height);
    // The first view decides for all shapes how their corners are read.
    for (const __tagQdPaintParam& shape : shapes) {
        if (views.front().dewarp)
            drawViewShape(shape, views, width, height);
        else
            drawShape(shape, views.front(), frame, width, height);
    }
    if (target.shared) {
        // The last argument asks the server for a completion event, without which pending would be
        // cleared only after the full wait.
        XShmPutImage(m_display, m_window, m_gc, target.image, 0, 0, 0, 0, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), True);
        target.pending = true;
        m_next = (m_next + 1) % m_images.size();
    } else {
        // The pixels go into the request itself, so the same image may be drawn into again at
        // once.
        XPutImage(m_display, m_window, m_gc, target.image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
    // Without this the request could lie in Xlib's buffer until the next picture.
    XFlush(m_display);
    m_drawContext.width = width;
    m_drawContext.height = height;
    return true;
}

} // namespace avplayer
