#include "X11Renderer.h"

#include <Logsmith/Logsmith.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

namespace avplayer {
namespace {

// Xlib's error handler is process-wide and its default ends the process.
// Errors on the players' own connections (a window closed under us) are
// logged and ignored; others go to the handler that was there before.
std::mutex g_displaysMutex;
std::set<Display*> g_displays;
XErrorHandler g_previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* event)
{
    bool ours = false;
    {
        std::lock_guard<std::mutex> lock(g_displaysMutex);
        ours = g_displays.count(display) > 0;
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
    std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(onXError); });
    std::lock_guard<std::mutex> lock(g_displaysMutex);
    g_displays.insert(display);
}

void unregisterDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(g_displaysMutex);
    g_displays.erase(display);
}

int clampInt(int value, int low, int high)
{
    return std::max(low, std::min(high, value));
}

} // namespace

X11Renderer::~X11Renderer()
{
    detach();
}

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
    registerDisplay(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || (attributes.depth != 24 && attributes.depth != 32)) {
        Jw_Write_Log(300, __FUNCTION__, "window 0x%lx cannot be drawn into", window);
        unregisterDisplay(display);
        XCloseDisplay(display);
        return false;
    }
    m_display = display;
    m_window = window;
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    m_gc = XCreateGC(display, window, 0, nullptr);
    m_drawContext.display = display;
    m_drawContext.window = window;
    return true;
}

void X11Renderer::detach()
{
    if (m_display == nullptr)
        return;
    releaseImage();
    if (m_gc != nullptr)
        XFreeGC(m_display, m_gc);
    m_gc = nullptr;
    XSync(m_display, False);
    unregisterDisplay(m_display);
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_window = 0;
    m_drawContext = _AV_DRAW_CONTEXT{};
}

void X11Renderer::releaseImage()
{
    if (m_image == nullptr)
        return;
    XImage* image = static_cast<XImage*>(m_image);
    image->data = nullptr;   // the pixels belong to m_pixels
    XDestroyImage(image);
    m_image = nullptr;
}

bool X11Renderer::ensureImage(int width, int height)
{
    if (m_image != nullptr && width == m_imageWidth && height == m_imageHeight)
        return true;
    releaseImage();
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    XImage* image = XCreateImage(m_display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(m_pixels.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr || image->bits_per_pixel != 32) {
        if (image != nullptr) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        return false;
    }
    m_image = image;
    m_imageWidth = width;
    m_imageHeight = height;
    return true;
}

void X11Renderer::scaleView(const AVFrame* frame, const View& view, int windowWidth, int windowHeight)
{
    SourceRect source = view.source;
    source.x = clampInt(source.x, 0, frame->width - 1) & ~1;
    source.y = clampInt(source.y, 0, frame->height - 1) & ~1;
    source.width = clampInt(source.width, 2, frame->width - source.x);
    source.height = clampInt(source.height, 2, frame->height - source.y);
    int left = static_cast<int>(std::lround(view.left * windowWidth));
    int top = static_cast<int>(std::lround(view.top * windowHeight));
    int width = clampInt(static_cast<int>(std::lround(view.width * windowWidth)), 1, windowWidth - left);
    int height = clampInt(static_cast<int>(std::lround(view.height * windowHeight)), 1, windowHeight - top);
    if (left >= windowWidth || top >= windowHeight)
        return;
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), source.width, source.height,
                                        static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_BGR0,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
        bool chroma = plane == 1 || plane == 2;
        int shiftX = chroma ? descriptor->log2_chroma_w : 0;
        int shiftY = chroma ? descriptor->log2_chroma_h : 0;
        int bytesPerSample = (descriptor->comp[0].depth + 7) / 8;
        planes[plane] = frame->data[plane] + static_cast<ptrdiff_t>(source.y >> shiftY) * frame->linesize[plane] +
                        static_cast<ptrdiff_t>(source.x >> shiftX) * bytesPerSample;
    }
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(m_pixels.data() + static_cast<size_t>(top) * windowWidth + left),
                          nullptr, nullptr, nullptr};
    int targetStride[4] = {windowWidth * 4, 0, 0, 0};
    sws_scale(m_scaler.get(), planes, frame->linesize, 0, source.height, target, targetStride);
}

void X11Renderer::drawLine(int x0, int y0, int x1, int y1, uint32_t colour)
{
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1;
    int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (int guard = 0; guard < 100000; ++guard) {
        if (x0 >= 0 && y0 >= 0 && x0 < m_imageWidth && y0 < m_imageHeight)
            m_pixels[static_cast<size_t>(y0) * m_imageWidth + x0] = colour;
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

void X11Renderer::drawShape(const __tagQdPaintParam& shape, const View& view, const AVFrame* frame, int windowWidth,
                            int windowHeight)
{
    const SourceRect& source = view.source;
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

bool X11Renderer::render(const AVFrame* frame, const std::vector<View>& views,
                         const std::vector<__tagQdPaintParam>& shapes)
{
    if (m_display == nullptr || frame == nullptr || frame->width <= 0 || views.empty())
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, m_window, &attributes) == 0 || attributes.width <= 0 ||
        attributes.height <= 0)
        return false;
    int width = attributes.width;
    int height = attributes.height;
    if (!ensureImage(width, height))
        return false;
    if (views.size() > 1 || views.front().width < 1.0 || views.front().height < 1.0)
        std::fill(m_pixels.begin(), m_pixels.end(), 0);
    for (const View& view : views)
        scaleView(frame, view, width, height);
    for (const __tagQdPaintParam& shape : shapes)
        drawShape(shape, views.front(), frame, width, height);
    XPutImage(m_display, m_window, m_gc, static_cast<XImage*>(m_image), 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFlush(m_display);
    m_drawContext.width = width;
    m_drawContext.height = height;
    return true;
}

} // namespace avplayer
