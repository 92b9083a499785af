// The top row of the recorder time line: the time under the mouse.
#pragma once

#include "RowDrawer.h"

class PointerTimeDrawer : public RowDrawer
{
public:
    PointerTimeDrawer();
    ~PointerTimeDrawer() override;

    void draw(NvrTimeline* timeline, QPainter* painter) override;
};
