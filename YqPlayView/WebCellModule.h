// The entry point of the web cell module (libYqPlayViewWeb.so beside the
// play view library): the web page cell window, made for a layout cell.
// The play view opens the module with the first web cell it shows.
#pragma once

#include "YqPlayViewGlobal.h"

class IChild;
class QWidget;

extern "C" {

// A new web page cell window with the cell as its parent.
Q_DECL_EXPORT IChild* YqCreateWebWnd(QWidget* cell);

} // extern "C"

typedef decltype(&YqCreateWebWnd) PFN_YqCreateWebWnd;
