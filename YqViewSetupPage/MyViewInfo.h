// One entry of the new-view menu: the layout and the aspect a new view
// gets.
#pragma once

#include <qd/QdEnums.h>

struct _MY_VIEW_INFO {
    _MY_VIEW_INFO(__enumQdViewLayoutType layoutType, __enumQdViewLayoutTypeProperty layoutProperty)
        : layout(layoutType), aspect(layoutProperty)
    {
    }

    __enumQdViewLayoutType layout;
    __enumQdViewLayoutTypeProperty aspect;
};
