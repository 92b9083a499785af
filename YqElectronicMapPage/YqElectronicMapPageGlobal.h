// Export macro of the electronic map page library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(YQELECTRONICMAPPAGE_LIBRARY)
#define YQELECTRONICMAPPAGE_EXPORT Q_DECL_EXPORT
#else
#define YQELECTRONICMAPPAGE_EXPORT Q_DECL_IMPORT
#endif
