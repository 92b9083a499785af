#include "HotPlayWnd.h"

HotPlayWnd::HotPlayWnd(QWidget* parent) : CellWndStandIn(6, parent)
{
}

HotPlayWnd::~HotPlayWnd() = default;
