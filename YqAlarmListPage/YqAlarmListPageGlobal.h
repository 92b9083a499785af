// Export macro of the alarm list page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQALARMLISTPAGE_LIBRARY)
#define YQALARMLISTPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQALARMLISTPAGE_EXPORT Q_DECL_IMPORT
#endif
