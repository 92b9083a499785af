// A 4x4 grid of the live view filled as a view opening fills it: every
// cell the main stream of one of the first sixteen channels.
#pragma once

#include "ViewGrid.h"

#include <chrono>
#include <memory>
#include <vector>

class CTreeNodeInfo;
class VideoWnd;

class PlayingGrid {
public:
    static constexpr int kCells = 16;
    // 400x225 cells.
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 900;

    explicit PlayingGrid(const std::vector<CTreeNodeInfo*>& channels);
    PlayingGrid(const PlayingGrid&) = delete;
    PlayingGrid& operator=(const PlayingGrid&) = delete;

    // Until every tile plays with its stream open, or the time is up.
    bool waitPlaying(std::chrono::milliseconds timeout) const;
    VideoWnd* tile(int cell) const { return m_grid.tile(cell); }

private:
    // Before the grid, so that the grid closes first.
    std::vector<std::unique_ptr<ViewItemNode>> m_items;
    Grid m_grid;
};
