// Export macro of the left bar library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQLEFTBAR_LIBRARY)
#define YQLEFTBAR_EXPORT Q_DECL_EXPORT
#else
#define YQLEFTBAR_EXPORT Q_DECL_IMPORT
#endif
