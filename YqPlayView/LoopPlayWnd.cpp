#include "LoopPlayWnd.h"

LoopPlayWnd::LoopPlayWnd(QWidget* parent) : CellWndStandIn(5, parent)
{
}

LoopPlayWnd::~LoopPlayWnd() = default;
