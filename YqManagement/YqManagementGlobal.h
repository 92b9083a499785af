// Export macro of the management library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQMANAGEMENT_LIBRARY)
#define YQMANAGEMENT_EXPORT Q_DECL_EXPORT
#else
#define YQMANAGEMENT_EXPORT Q_DECL_IMPORT
#endif
