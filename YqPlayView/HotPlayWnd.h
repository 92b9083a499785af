// The cell window of a hot spot (view-item kind 6), standing in for the
// full window: it names its item and keeps the cell window life cycle.
#pragma once

#include "CellWndStandIn.h"

class YQPLAYVIEW_EXPORT HotPlayWnd : public CellWndStandIn
{
    Q_OBJECT

public:
    explicit HotPlayWnd(QWidget* parent = nullptr);
    ~HotPlayWnd() override;
};
