// Draws decoded pictures scaled into a native X11 window. Each renderer has
// its own display connection, used only from the player thread that draws.
// The picture is scaled straight into the image sent to the server: one of
// two shared memory images (MIT-SHM) where the server offers the extension
// on this machine, so the next picture is made while the server takes the
// last, else a plain XPutImage. The window's size is kept from its
// configure events, so drawing costs no round trip to the server.
#pragma once

#include "DrawWorkers.h"
#include "FfmpegPtr.h"
#include "FisheyeCamera.h"
#include "FisheyeRemap.h"

#include <avplayer/AvTypes.h>
#include <qd/QdDisplayPlugin.h>

#include <atomic>
#include <cstdint>
#include <memory>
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
// given as fractions (0..1) of the window's size; or, dewarped, the whole
// fisheye picture seen through camera.
struct View {
    SourceRect source;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    bool dewarp = false;
    FisheyeCamera camera;
};

class X11Renderer {
public:
    // sharedMemory false always sends the picture with XPutImage.
    explicit X11Renderer(bool sharedMemory = true);
    ~X11Renderer();
    X11Renderer(const X11Renderer&) = delete;
    X11Renderer& operator=(const X11Renderer&) = delete;

    // Connects to the X server named by DISPLAY and takes window. False when
    // there is no server or no such window; the player then only decodes.
    bool attach(unsigned long window);
    void detach();
    bool attached() const { return m_display != nullptr; }
    // True while pictures go through shared memory.
    bool usesSharedMemory() const { return m_sharedMemory; }
    // Draws the views of frame, then the shapes: corners in picture pixels
    // mapped through the first view, or, over dewarped views, in window
    // pixels from the corner of the view the shape names (kept inside it).
    // False when nothing could be drawn.
    bool render(const AVFrame* frame, const std::vector<View>& views, const std::vector<__tagQdPaintParam>& shapes);
    // Handed to draw callbacks; valid during the callback.
    _AV_DRAW_CONTEXT* drawingContext() { return &m_drawContext; }
    // The window's size as last known (0 x 0 before the first picture).
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    // How many dewarping tables were built: once per picture size, view
    // size and camera of each view.
    uint64_t remapBuilds() const { return m_remapBuilds; }

private:
    struct Image;

    void handleEvents();
    void waitForServer(Image& image);
    bool ensureImages(int width, int height);
    std::unique_ptr<Image> createSharedImage(int width, int height);
    std::unique_ptr<Image> createPlainImage(int width, int height);
    void scaleView(const AVFrame* frame, const View& view, int windowWidth, int windowHeight);
    // frame null: a picture that could not be made 4:2:0.
    void dewarpViews(const AVFrame* frame, const std::vector<View>& views, int windowWidth, int windowHeight);
    const AVFrame* dewarpable(const AVFrame* frame);
    void drawViewShape(const __tagQdPaintParam& shape, const std::vector<View>& views, int windowWidth,
                       int windowHeight);
    void drawShape(const __tagQdPaintParam& shape, const View& view, const AVFrame* frame, int windowWidth,
                   int windowHeight);
    void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);
    void releaseImages();

    bool m_allowSharedMemory;
    Display* m_display = nullptr;
    unsigned long m_window = 0;
    GC m_gc = nullptr;
    void* m_visual = nullptr;         // Visual*
    int m_depth = 0;
    int m_windowWidth = 0;            // from configure events
    int m_windowHeight = 0;
    bool m_windowGone = false;
    // Two shared images taken in turn, or one plain image.
    std::vector<std::unique_ptr<Image>> m_images;
    size_t m_next = 0;
    bool m_sharedMemory = false;
    int m_completionEvent = -1;       // event type of a finished shared put
    uint32_t* m_data = nullptr;       // the pixels of the image drawn into
    int m_stride = 0;                 //   and its row length in pixels
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    SwsPtr m_scaler;
    std::vector<FisheyeRemap> m_remaps;   // one per dewarped view, by its index
    std::atomic<uint64_t> m_remapBuilds{0};   // views are built on the workers
    // Threads beside the player's that draw dewarped views, band by band;
    // made with the first dewarped picture. Most of them.
    static constexpr int kDrawThreads = 5;
    std::unique_ptr<DrawWorkers> m_workers;
    std::vector<BandConverter> m_bandConverters;   // one for each drawing thread
    SwsPtr m_converter;                   // pictures of other formats to 4:2:0 for dewarping
    FramePtr m_converted;
    _AV_DRAW_CONTEXT m_drawContext{};
};

} // namespace avplayer
