// Sixteen bare windows in a 4x4 grid of cells at the screen's corner, each
// playing the live main stream of one of the first sixteen channels
// straight through the client SDK, with the records a tile would use.
#pragma once

#include "BareStream.h"

#include <memory>
#include <string>
#include <vector>

class PlayViewBenchWorld;

class BareGrid {
public:
    static constexpr int kCells = 16;

    // Windows of width x height at the corners of cells of cellWidth x
    // cellHeight.
    BareGrid(int cellWidth, int cellHeight, int width, int height);

    // Opens the cells' streams in turn, directly to the device or through
    // the server; false with the reason at the first that did not start.
    bool play(PlayViewBenchWorld& world, bool direct, std::string* error);
    const std::vector<std::unique_ptr<BareStream>>& streams() const { return m_streams; }

private:
    int m_cellWidth;
    int m_cellHeight;
    int m_width;
    int m_height;
    std::vector<std::unique_ptr<BareStream>> m_streams;
};
