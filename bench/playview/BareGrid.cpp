/*
 * Fills the grid cell by cell, taking each channel's records from the world, and the first cell
 * that fails ends the run with the earlier ones still playing.
 */
#include "BareGrid.h"

#include "PlayViewBenchWorld.h"

BareGrid::BareGrid(int cellWidth, int cellHeight, int width, int height)
    : m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_width(width), m_height(height)
{
}

bool BareGrid::play(PlayViewBenchWorld& world, bool direct, std::string* error)
{
    for (int i = 0; i < kCells; ++i) {
        CTreeNodeInfo* channel = world.channels()[static_cast<size_t>(i)];
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam found;
        const int count = world.records(channel, direct, devices, &found);
        found.streamType = QD_STREAM_MAIN;
        // Row by row: cell 6 sits in column 2 of row 1. The stream is stored before it starts.
        m_streams.push_back(std::make_unique<BareStream>(world.x(), (i % 4) * m_cellWidth, (i / 4) * m_cellHeight,
                                                         m_width, m_height));
        if (count <= 0 || !m_streams.back()->play(devices, count, found, error))
            return false;
    }
    return true;
}
