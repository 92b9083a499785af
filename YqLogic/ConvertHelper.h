// Conversions of the e-map tree: record item type to node type, change
// status to the database edit state of a save.
#pragma once

#include <qd/QdEnums.h>
#include <yq/YqTypes.h>

class ConvertHelper {
public:
    // 3..7 to 5..9, anything else 0.
    static int convertItemType(__enumQdEMapItemType type);
    // New 0 (insert), modified 1 (replace), deleted 2; anything else 1.
    static int convertStatus(__enumEMapTreeNodeDataStatusType status);
};
