// One camera row of the storage page: the recording settings shown and
// edited, and the stored record they were loaded from. The table model owns
// its rows.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdBase.h>
#include <qd/QdRecords.h>

#include <QString>

struct YQMANAGEMENT_EXPORT VRModelItem {
    VRModelItem() { qd::zeroFill(storageInfo); }
    VRModelItem(const VRModelItem&) = delete;
    VRModelItem& operator=(const VRModelItem&) = delete;

    bool checked = false;
    QString chnName;
    int mode = 1;
    // "ALWAYS" is held in its translated form.
    QString schName;
    int retention = 3;
    int stream = 0;
    QString path;
    __tagQdStorageInfo storageInfo;
};
