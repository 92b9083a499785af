// Export macro of the earlier client's logic library: its classes and lm
// accessor functions are its whole interface.
#pragma once

#include <QtCore/qglobal.h>

#if defined(LMLOGIC_LIBRARY)
#define LMLOGIC_EXPORT Q_DECL_EXPORT
#else
#define LMLOGIC_EXPORT Q_DECL_IMPORT
#endif
