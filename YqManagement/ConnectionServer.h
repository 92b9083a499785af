// The management library's own connection to the Wardex server, over which
// the storage records a changed schedule profile touches are pushed. The
// address, the account and its password come from "WardexManagementConfig.ini"
// beside the program (section SERVER, keys HOST, USER, PASS); an empty or
// missing password is the storage account's, read from "storage-password"
// beside the program. No password is ever written to a log.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QString>

// Where both files are looked for; the program's folder until set.
YQMANAGEMENT_EXPORT void setConnectionServerFolder(const QString& folder);
YQMANAGEMENT_EXPORT QString connectionServerFolder();

// The server's device record; false, with a debug line naming the setting,
// when a value does not fit its field.
YQMANAGEMENT_EXPORT bool connectionServerRecord(__tagQdDeviceParam* record);

// A client SDK handle, 0 or more, that carries storage requests at once;
// negative when no connection could be made.
YQMANAGEMENT_EXPORT int connectionServer();
