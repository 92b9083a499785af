// Export macro of the export list page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQEXPORTLISTPAGE_LIBRARY)
#define YQEXPORTLISTPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQEXPORTLISTPAGE_EXPORT Q_DECL_IMPORT
#endif
