/*
 * Creates web cells behind an unmangled name that a symbol lookup can find.
 */
#include "WebCellModule.h"

#include "WebWnd.h"

extern "C" IChild* YqCreateWebWnd(QWidget* cell)
{
    return new WebWnd(cell);
}
