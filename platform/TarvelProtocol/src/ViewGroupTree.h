// The view-group tree: groups, their views, the views' items and the items'
// carousel entries, each level an array under its parent (PROTOCOL.md,
// "View-group tree").
#pragma once

#include "DecodeBudget.h"
#include "XmlWriter.h"

#include <qd/QdRecords.h>

class TiXmlElement;

namespace tarvelprotocol {

class ViewGroupTree {
public:
    // True when every count is 0 or more and every array with a count is set.
    static bool Valid(const __tagQdViewGroupData& data);
    // <ViewGroupData> with the groups.
    static void Write(XmlWriter& writer, const __tagQdViewGroupData& data);
    // From a <ViewGroupData> element; on failure nothing stays allocated.
    static bool Read(const TiXmlElement* holder, __tagQdViewGroupData* data, DecodeBudget& budget);
    // Frees the arrays from the deepest level up; pointers null, counts 0.
    static void Release(__tagQdViewGroupData* data);
};

} // namespace tarvelprotocol
