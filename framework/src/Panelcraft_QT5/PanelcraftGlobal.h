// Export macro of the shared widget library: pages in other libraries derive
// from these classes, so the classes and their meta-objects are exported.
#pragma once

#include <QtCore/qglobal.h>

#if defined(PANELCRAFT_QT5_LIBRARY)
#define PANELCRAFT_EXPORT Q_DECL_EXPORT
#else
#define PANELCRAFT_EXPORT Q_DECL_IMPORT
#endif
