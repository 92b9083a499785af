// Export macro of the client logic library: the pages, bars and tiles of
// the client derive from its classes and call its accessors.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQLOGIC_LIBRARY)
#define YQLOGIC_EXPORT Q_DECL_EXPORT
#else
#define YQLOGIC_EXPORT Q_DECL_IMPORT
#endif
