// The table that dewarps one view of a fisheye picture: for each pixel of
// the view, where in the picture it comes from. Built once for a picture
// size, a view size and a camera, then applied to every picture of that
// size: each plane mixed bilinearly at its own resolution (as v360 does)
// into a 4:2:0 picture of the view, which swscale turns into the window's
// 32-bit pixels as the plain drawing does. The view is drawn in bands of
// rows that may be drawn at once on different threads.
#pragma once

#include "BandConverter.h"
#include "FisheyeCamera.h"

#include <cstdint>
#include <vector>

struct AVFrame;

namespace avplayer {

class FisheyeRemap {
public:
    // One view pixel: the upper-left of the four brightness samples it
    // mixes and its fractions (0..255) to the right and down, and the same
    // in the colour planes. A pixel outside the lens (x is kOutside) is
    // black.
    struct Tap {
        uint16_t x = kOutside;
        uint16_t y = 0;
        uint16_t chromaX = 0;
        uint16_t chromaY = 0;
        uint8_t right = 0;
        uint8_t down = 0;
        uint8_t chromaRight = 0;
        uint8_t chromaDown = 0;
    };
    static constexpr uint16_t kOutside = 0xffff;
    static constexpr uint32_t kOutsideOffset = 0xffffffffu;

    // Pictures from 4 x 4 and views from 1 x 1 up to this size on each side
    // are dewarped.
    static constexpr int kMaxSide = 8192;
    // Rows of a band (the last may have fewer): even, so the colour rows of
    // a band are its own, and few, so a band's picture stays in the cache
    // between mixing and conversion.
    static constexpr int kBandRows = 16;

    // False (and an empty table) for a size out of range.
    bool build(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight, const FisheyeCamera& camera);
    bool matches(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                 const FisheyeCamera& camera) const;
    // Draws the view of a 4:2:0 8-bit picture of the table's picture size
    // into target (0xXXRRGGBB pixels, stride pixels per row). False, and
    // nothing drawn, for another picture (or colour planes of unequal row
    // lengths). The colour of each block of 2 x 2
    // view pixels is mixed once, at its first pixel inside the lens: the
    // view is a 4:2:0 picture too.
    bool apply(const AVFrame* frame, uint32_t* target, int stride);
    // The same in parts: prepare() for each picture, on one thread, then
    // each band once, on any threads at once, each with a converter of the
    // thread's own. target is the view's corner for every band. prepare()
    // false: nothing can be drawn (as apply() false); applyBand() false: the
    // band's rows were not written.
    bool prepare(const AVFrame* frame);
    int bands() const { return static_cast<int>(m_bands.size()); }
    bool applyBand(int band, const AVFrame* frame, uint32_t* target, int stride, BandConverter& converter);

    int pictureWidth() const { return m_pictureWidth; }
    int pictureHeight() const { return m_pictureHeight; }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    const std::vector<Tap>& taps() const { return m_taps; }

private:
    // A band's samples as the drawing reads them: the brightness in tiles
    // (kTileColumns wide, row by row inside a tile), the colour of its blocks
    // of 2 x 2 view pixels row by row; offsets (kOutsideOffset outside the
    // lens) and fractions each in an array of its own. And the band as a
    // 4:2:0 picture.
    struct Band {
        int top = 0;
        int rows = 0;
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> rights;
        std::vector<uint8_t> downs;
        std::vector<uint32_t> blockOffsets;
        std::vector<uint8_t> blockRights;
        std::vector<uint8_t> blockDowns;
        std::vector<uint8_t> luma;
        std::vector<uint8_t> blue;
        std::vector<uint8_t> red;
    };

    // The bands' samples for planes of these row lengths.
    void pack(int lumaStride, int chromaStride);
    void mixBand(Band& band, const AVFrame* frame) const;

    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    FisheyeCamera m_camera;
    std::vector<Tap> m_taps;
    std::vector<Tap> m_blockColour;   // per block of 2 x 2 view pixels: its colour sample
    int m_lumaStride = -1;            // the row lengths the offsets were made for
    int m_chromaStride = -1;
    std::vector<Band> m_bands;
    bool m_fullRange = false;         // of the picture prepared
    BandConverter m_converter;        // apply()'s
};

} // namespace avplayer
