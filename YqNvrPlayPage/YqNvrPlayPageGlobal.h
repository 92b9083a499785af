// Export macro of the recorder playback page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQNVRPLAYPAGE_LIBRARY)
#define YQNVRPLAYPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQNVRPLAYPAGE_EXPORT Q_DECL_IMPORT
#endif
