// Export macro of the main-window library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQMAINFRAME_LIBRARY)
#define YQMAINFRAME_EXPORT Q_DECL_EXPORT
#else
#define YQMAINFRAME_EXPORT Q_DECL_IMPORT
#endif
