// A camera row made from a stored record, and rows written back into the
// records read fresh from the configuration: only the folder, stream,
// retention, record mode and schedule change; every other byte stays.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <vector>

struct VRModelItem;

class YQMANAGEMENT_EXPORT StorageRows {
public:
    // A new row; the caller owns it.
    static VRModelItem* loadRow(const __tagQdChannelParam& channel, const __tagQdStorageInfo& record);
    // The row's values put into the record; true when any of them changed
    // it. A schedule name no profile holds leaves the schedule as it was.
    static bool merge(__tagQdStorageInfo& record, const VRModelItem& row, const __tagQdSchedulesInfoList* profiles);
    // The stored records, in their order, that the first row with the same
    // channel changes.
    static std::vector<__tagQdStorageInfo> changed(const std::vector<VRModelItem*>& rows,
                                                   const __tagQdStorageInfoList* stored,
                                                   const __tagQdSchedulesInfoList* profiles);
    // False when the row's folder does not fit the record's field.
    static bool fits(const VRModelItem& row);
};
