// Export macro of the play view library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQPLAYVIEW_LIBRARY)
#define YQPLAYVIEW_EXPORT Q_DECL_EXPORT
#else
#define YQPLAYVIEW_EXPORT Q_DECL_IMPORT
#endif
