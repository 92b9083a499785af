// Export macro of the play page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQPLAYPAGE_LIBRARY)
#define YQPLAYPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQPLAYPAGE_EXPORT Q_DECL_IMPORT
#endif
