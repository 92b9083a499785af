/*
 * Keeps the newest parameter sets of a stream by NAL unit type. learn() picks them out of each
 * frame, complete() tells whether each needed type has been seen, and bytes() joins them for a
 * file header.
 */
#include "ParameterSetStore.h"

namespace avplayer {

void ParameterSetStore::learn(const uint8_t* data, size_t size)
{
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    // Gathered apart first, so that two PPS in one frame are both kept while together they replace
    // the older ones. A type the frame lacks keeps its earlier sets.
    std::map<int, std::vector<uint8_t>> found;
    videobitstream::NalScanner scanner(data, size, m_codec);
    videobitstream::NalUnit unit;
    while (scanner.next(unit)) {
        if (!videobitstream::isParameterSet(unit.type, m_codec))
            continue;
        std::vector<uint8_t>& sets = found[unit.type];
        sets.insert(sets.end(), kStartCode, kStartCode + 4);
        sets.insert(sets.end(), unit.data, unit.data + unit.size);
    }
    for (auto& entry : found)
        m_sets[entry.first] = std::move(entry.second);
}

bool ParameterSetStore::complete() const
{
    size_t needed = m_codec == videobitstream::Codec::H265 ? 3 : 2;
    return m_sets.size() == needed;
}

std::vector<uint8_t> ParameterSetStore::bytes() const
{
    // NAL unit types ascend in that order: VPS 32, SPS 33, PPS 34; SPS 7, PPS 8.
    std::vector<uint8_t> sets;
    for (const auto& entry : m_sets)
        sets.insert(sets.end(), entry.second.begin(), entry.second.end());
    return sets;
}

} // namespace avplayer
