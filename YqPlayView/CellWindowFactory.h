// Makes the window a cell of the play view hosts: a video tile, a web page
// (from its module, loaded with the first one), a picture, a carousel or a
// hot-spot window, by the kind of a view item or of a dropped tree node.
// Tests put a maker of their own in place of the default. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <functional>

class IChild;
class LayoutItem;

class YQPLAYVIEW_EXPORT CellWindowFactory
{
public:
    // Makes the window of a view-item kind as a child of the cell; null for
    // a kind without one.
    using Maker = std::function<IChild*(int kind, LayoutItem* cell)>;

    // An empty maker restores the default.
    static void setMaker(Maker maker);
    // Through the maker set, else the default.
    static IChild* make(int kind, LayoutItem* cell);
    static IChild* makeDefault(int kind, LayoutItem* cell);
    // The window kind for a dropped node's tree type; 0 for none.
    static int kindOfNodeType(int nodeType);
};
