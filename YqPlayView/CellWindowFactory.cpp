/*
 * Maps view-item kinds and dropped tree nodes to cell windows and creates those windows. A request
 * goes to the installed maker if there is one, otherwise to the built-in switch, which gets web
 * pages from a separately loaded module and constructs the other windows directly.
 */
#include "CellWindowFactory.h"

#include "HotPlayWnd.h"
#include "ImageWnd.h"
#include "LayoutItem.h"
#include "LoopPlayWnd.h"
#include "OnDemandModule.h"
#include "VideoWnd.h"
#include "WebCellModule.h"

#include <qd/QdEnums.h>
#include <sharedata/CTreeNodeInfo.h>

namespace {

// A function-local static is built on first use, so the maker can be set or read regardless of the
// initialisation order of other globals.
CellWindowFactory::Maker& installedMaker()
{
    static CellWindowFactory::Maker maker;
    return maker;
}

// Web page cells come from a module of their own, loaded with the first
// one: the web engine it links is not mapped at the program's start.
IChild* makeWebWindow(LayoutItem* cell)
{
    // One module object serves all web cells. The entry is cast without a type check, so the
    // module's exported function must match PFN_YqCreateWebWnd exactly; a null entry gives a null
    // window.
    static OnDemandModule module("libYqPlayViewWeb.so");
    auto create = reinterpret_cast<PFN_YqCreateWebWnd>(module.entry("YqCreateWebWnd"));
    return create != nullptr ? create(cell) : nullptr;
}

} // namespace

void CellWindowFactory::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}

IChild* CellWindowFactory::make(int kind, LayoutItem* cell)
{
    // An installed maker replaces the default entirely: a null it returns goes back to the caller
    // without a second try.
    if (installedMaker())
        return installedMaker()(kind, cell);
    return makeDefault(kind, cell);
}

IChild* CellWindowFactory::makeDefault(int kind, LayoutItem* cell)
{
    switch (kind) {
    case QD_CAMERA_VIEW_ITEM:
        return new VideoWnd(true, cell);
    case QD_WEB_VIEW_ITEM:
        return makeWebWindow(cell);
    case QD_PICTURE_VIEW_ITEM:
        return new ImageWnd(cell);
    case QD_CAROUSEL_VIEW_ITEM:
        return new LoopPlayWnd(cell);
    case QD_HOTSPOT_VIEW_ITEM:
        return new HotPlayWnd(cell);
    default:
        return nullptr;
    }
}

int CellWindowFactory::kindOfNodeType(int nodeType)
{
    switch (nodeType) {
    case TreeNodeType_Channel:
        return QD_CAMERA_VIEW_ITEM;
    case TreeNodeType_HtmlPage:
        return QD_WEB_VIEW_ITEM;
    case TreeNodeType_Image:
        return QD_PICTURE_VIEW_ITEM;
    case TreeNodeType_Carousel:
        return QD_CAROUSEL_VIEW_ITEM;
    case TreeNodeType_Hotspot:
        return QD_HOTSPOT_VIEW_ITEM;
    default:
        return QD_EMPTY_VIEW_ITEM;
    }
}
