// Record search results. A plug-in allocates the result it hands to a
// record callback with malloc and the receiver frees it with free; the SDK
// takes it over at once, keeps its own copy and frees the plug-in's.
#pragma once

#include "DeviceContext.h"

#include <qd/QdRecords.h>

#include <cstdint>
#include <vector>

namespace qdsdk {

class RecordList {
public:
    // Copies the plug-in's result (null gives an empty list) and frees it.
    static RecordList takeOver(__tagQdRecordParam* records);
    // Copies a result the plug-in keeps (the cloud plug-in caches it).
    static RecordList copyOf(const __tagQdRecordParam* records);

    // The copy as a record of its own, valid while this object lives.
    __tagQdRecordParam* record();
    const std::vector<__tagQdRecordElementParam>& elements() const { return m_elements; }
    bool present() const { return m_present; }

private:
    __tagQdRecordParam m_head{};
    std::vector<__tagQdRecordElementParam> m_elements;
    bool m_present = false;
};

// The device plug-in plays and downloads from the list of its last search:
// searches the channel's records in [start, stop] right before such a start
// (the caller holds SdkCore::recordListMutex). The elements found, or an
// empty list when the search failed.
std::vector<__tagQdRecordElementParam> searchRecordList(DeviceContext& context, __tagQdChannelContext* channel,
                                                        uint32_t start, uint32_t stop);

} // namespace qdsdk
