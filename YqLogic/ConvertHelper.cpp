/*
 * Translates between enumerations by explicit cases, so neither side's numbering depends on the
 * other.
 */
#include "ConvertHelper.h"

int ConvertHelper::convertItemType(__enumQdEMapItemType type)
{
    switch (type) {
    case QD_EMAP_ITEM_3:
        return EMapNodeItem3;
    case QD_EMAP_ITEM_CAMERA:
        return EMapNodeCamera;
    case QD_EMAP_ITEM_AUDIO:
        return EMapNodeAudio;
    case QD_EMAP_ITEM_ALARM_IN:
        return EMapNodeAlarmIn;
    case QD_EMAP_ITEM_ALARM_OUT:
        return EMapNodeAlarmOut;
    }
    // Reached by a value outside the listed types, such as a number cast from a stored record.
    return EMapNodeNone;
}

int ConvertHelper::convertStatus(__enumEMapTreeNodeDataStatusType status)
{
    switch (status) {
    case EMapStatusNew:
        return 0;
    case EMapStatusModified:
        return 1;
    case EMapStatusDeleted:
        return 2;
    default:
        // An unknown status counts as modified, so the node is saved rather than passed over.
        return 1;
    }
}
