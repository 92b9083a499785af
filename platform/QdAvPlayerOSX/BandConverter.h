// Turns bands of a dewarped view, 4:2:0 planes, into the window's 32-bit
// pixels with swscale, as the plain drawing converts. A swscale context is
// not to be used by two threads at once, so each drawing thread has a
// converter of its own; it keeps a context for each band size it meets
// (a view's bands, its last shorter band and its columns past the last
// whole run of 16 give a few).
#pragma once

#include "FfmpegPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace avplayer {

class BandConverter {
public:
    // planes: brightness, blue and red difference, each strides[i] bytes a
    // row (the colour planes at half width and height, rounded up), with
    // the rows of height rounded up to even. Writes width x height pixels
    // from target (stride pixels a row). False, and nothing written, when
    // swscale takes no such size.
    bool convert(const uint8_t* const planes[3], const int strides[3], int width, int height, bool fullRange,
                 uint32_t* target, int stride);

private:
    struct Entry {
        int width = 0;
        int height = 0;
        bool fullRange = false;
        SwsPtr context;
    };
    // Enough for the sizes of the views one picture is dewarped into.
    static constexpr size_t kContexts = 12;

    SwsContext* context(int width, int height, bool fullRange);
    // rows of the planes' columns from left on, converted into target.
    void scale(SwsContext* context, const uint8_t* const planes[3], const int strides[3], int left, int rows,
               uint32_t* target, int stride);
    // The same through rows of whole runs of its own, of which the first
    // height go to target.
    void scaleThrough(SwsContext* context, const uint8_t* const planes[3], const int strides[3], int left, int width,
                      int rows, int height, uint32_t* target, int stride);

    std::vector<Entry> m_entries;
    size_t m_replace = 0;              // the entry a new size takes once all are used
    std::vector<uint32_t> m_scratch;   // rows that cannot go straight to the target
};

} // namespace avplayer
