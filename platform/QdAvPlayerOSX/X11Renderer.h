// Draws decoded pictures scaled into a native X11 window. Each renderer has
// its own display connection, used only from the player thread that draws.
#pragma once

#include "FfmpegPtr.h"

#include <avplayer/AvTypes.h>
#include <qd/QdDisplayPlugin.h>

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;
typedef struct _XGC* GC;

namespace avplayer {

// A part of the picture, in picture pixels.
struct SourceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One view: a part of the picture shown in a part of the window, the latter
// given as fractions (0..1) of the window's size.
struct View {
    SourceRect source;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
};

class X11Renderer {
public:
    X11Renderer() = default;
    ~X11Renderer();
    X11Renderer(const X11Renderer&) = delete;
    X11Renderer& operator=(const X11Renderer&) = delete;

    // Connects to the X server named by DISPLAY and takes window. False when
    // there is no server or no such window; the player then only decodes.
    bool attach(unsigned long window);
    void detach();
    bool attached() const { return m_display != nullptr; }
    // Draws the views of frame, then the shapes (corners in picture pixels,
    // mapped through the first view). False when nothing could be drawn.
    bool render(const AVFrame* frame, const std::vector<View>& views, const std::vector<__tagQdPaintParam>& shapes);
    // Handed to draw callbacks; valid during the callback.
    _AV_DRAW_CONTEXT* drawingContext() { return &m_drawContext; }

private:
    bool ensureImage(int width, int height);
    void scaleView(const AVFrame* frame, const View& view, int windowWidth, int windowHeight);
    void drawShape(const __tagQdPaintParam& shape, const View& view, const AVFrame* frame, int windowWidth,
                   int windowHeight);
    void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);
    void releaseImage();

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    GC m_gc = nullptr;
    void* m_image = nullptr;          // XImage*, its pixels owned by m_pixels
    void* m_visual = nullptr;         // Visual*
    int m_depth = 0;
    std::vector<uint32_t> m_pixels;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    SwsPtr m_scaler;
    _AV_DRAW_CONTEXT m_drawContext{};
};

} // namespace avplayer
