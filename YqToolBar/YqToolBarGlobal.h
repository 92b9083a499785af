// Export macro of the tool bar library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQTOOLBAR_LIBRARY)
#define YQTOOLBAR_EXPORT Q_DECL_EXPORT
#else
#define YQTOOLBAR_EXPORT Q_DECL_IMPORT
#endif
