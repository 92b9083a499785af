// The cell window of a camera carousel (view-item kind 5), standing in for the
// full window: it names its item and keeps the cell window life cycle.
#pragma once

#include "CellWndStandIn.h"

class YQPLAYVIEW_EXPORT LoopPlayWnd : public CellWndStandIn
{
    Q_OBJECT

public:
    explicit LoopPlayWnd(QWidget* parent = nullptr);
    ~LoopPlayWnd() override;
};
