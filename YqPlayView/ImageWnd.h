// The cell window of a picture (view-item kind 3), standing in for the
// full window: it names its item and keeps the cell window life cycle.
// Outside view editing it gives way to a dropped picture.
#pragma once

#include "CellWndStandIn.h"

class YQPLAYVIEW_EXPORT ImageWnd : public CellWndStandIn
{
    Q_OBJECT

public:
    explicit ImageWnd(QWidget* parent = nullptr);
    ~ImageWnd() override;

    bool canDrop(CTreeNodeInfo* node) override;
};
