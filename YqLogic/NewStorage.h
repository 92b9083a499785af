// The storage record a newly added channel gets, for the user running the
// client (see NewStorageRecord.h). The device page writes it for every
// channel it adds; the storage page offers its folder and retention in its
// template row.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

YQLOGIC_EXPORT __tagQdStorageInfo newStorage(const __tagQdChannelParam& channel);
