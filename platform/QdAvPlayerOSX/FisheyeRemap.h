// The table that dewarps one view of a fisheye picture: for each pixel of
// the view, where in the picture it comes from. Built once for a picture
// size, a view size and a camera, then applied to every picture of that
// size: each plane mixed bilinearly at its own resolution (as v360 does)
// into a 4:2:0 picture of the view, which swscale turns into the window's
// 32-bit pixels as the plain drawing does.
#pragma once

#include "FfmpegPtr.h"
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

    int pictureWidth() const { return m_pictureWidth; }
    int pictureHeight() const { return m_pictureHeight; }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    const std::vector<Tap>& taps() const { return m_taps; }

private:
    // The samples as the drawing reads them, for planes of these row
    // lengths: offsets (kOutsideOffset outside the lens) and fractions, each
    // in an array of its own.
    void pack(int lumaStride, int chromaStride);
    // The conversion of width columns of the view, set for the range.
    bool converter(SwsPtr& context, int width, bool fullRange);

    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    FisheyeCamera m_camera;
    std::vector<Tap> m_taps;
    std::vector<Tap> m_blockColour;   // per block of 2 x 2 view pixels: its colour sample
    int m_lumaStride = -1;            // the row lengths the offsets were made for
    int m_chromaStride = -1;
    std::vector<uint32_t> m_offsets;
    std::vector<uint8_t> m_rights;
    std::vector<uint8_t> m_downs;
    // The same for the colour samples of the blocks of 2 x 2 view pixels.
    std::vector<uint32_t> m_blockOffsets;
    std::vector<uint8_t> m_blockRights;
    std::vector<uint8_t> m_blockDowns;
    // The view as a 4:2:0 picture, and its conversion to the window's pixels.
    std::vector<uint8_t> m_viewLuma;
    std::vector<uint8_t> m_viewBlue;
    std::vector<uint8_t> m_viewRed;
    SwsPtr m_converter;        // the columns of whole runs of 16
    SwsPtr m_edgeConverter;    // the rest
    bool m_fullRange = false;
    std::vector<uint32_t> m_rgb;
};

} // namespace avplayer
