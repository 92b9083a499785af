#include "WebWnd.h"

WebWnd::WebWnd(QWidget* parent) : CellWndStandIn(2, parent)
{
}

WebWnd::~WebWnd() = default;
