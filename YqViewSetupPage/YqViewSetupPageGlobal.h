// Export macro of the view setup page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQVIEWSETUPPAGE_LIBRARY)
#define YQVIEWSETUPPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQVIEWSETUPPAGE_EXPORT Q_DECL_IMPORT
#endif
