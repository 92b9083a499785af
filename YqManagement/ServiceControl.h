// Control of the server service as the main window sees it. For now the
// service is taken as running and every start as done; tests put their own
// answers in place.
#pragma once

#include "YqManagementGlobal.h"

#include <functional>

// 3 when the service runs, 4 when it does not. The name is not used.
YQMANAGEMENT_EXPORT int CheckServiceStatus(const char* name);
// True when the start could be run. The name is not used.
YQMANAGEMENT_EXPORT bool StartSevice(const char* name);

// Replaces both answers; an empty function restores that default.
YQMANAGEMENT_EXPORT void setServiceControlForTest(std::function<int(const char*)> check,
                                                  std::function<bool(const char*)> start);
