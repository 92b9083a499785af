/*
 * Gives each cell of a 4x4 grid a saved-view item made from the channel of the same index, then
 * runs the event loop until the tiles play.
 */
#include "PlayingGrid.h"

#include <LayoutItem.h>
#include <PlayView.h>
#include <VideoWnd.h>

namespace {

std::vector<std::unique_ptr<ViewItemNode>> itemsOf(const std::vector<CTreeNodeInfo*>& channels)
{
    std::vector<std::unique_ptr<ViewItemNode>> items;
    // Indexed unchecked, so channels must hold at least kCells entries.
    for (int i = 0; i < PlayingGrid::kCells; ++i)
        items.push_back(std::make_unique<ViewItemNode>(channels[static_cast<size_t>(i)]));
    return items;
}

} // namespace

PlayingGrid::PlayingGrid(const std::vector<CTreeNodeInfo*>& channels)
    : m_items(itemsOf(channels)), m_grid(kWidth, kHeight, QD_LAYOUT_4X4)
{
    for (int i = 0; i < kCells; ++i)
        m_grid.view->item(i)->setViewItemNode(m_items[static_cast<size_t>(i)]->node());
}

bool PlayingGrid::waitPlaying(std::chrono::milliseconds timeout) const
{
    return runUntil(
        [this] {
            for (int i = 0; i < kCells; ++i) {
                // Looked up anew at each check; a cell whose child is not a video window counts as
                // not playing, as does a negative stream handle.
                VideoWnd* tile = m_grid.tile(i);
                if (tile == nullptr || !tile->isPlaying() || tile->streamHandle() < 0)
                    return false;
            }
            return true;
        },
        timeout);
}
