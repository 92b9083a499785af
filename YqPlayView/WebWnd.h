// The cell window of a web page (view-item kind 2), standing in for the
// full window: it names its item and keeps the cell window life cycle.
#pragma once

#include "CellWndStandIn.h"

class YQPLAYVIEW_EXPORT WebWnd : public CellWndStandIn
{
    Q_OBJECT

public:
    explicit WebWnd(QWidget* parent = nullptr);
    ~WebWnd() override;
};
