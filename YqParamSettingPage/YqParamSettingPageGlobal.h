// Export macro of the options page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQPARAMSETTINGPAGE_LIBRARY)
#define YQPARAMSETTINGPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQPARAMSETTINGPAGE_EXPORT Q_DECL_IMPORT
#endif
