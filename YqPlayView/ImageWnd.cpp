#include "ImageWnd.h"

#include <sharedata/CTreeNodeInfo.h>

ImageWnd::ImageWnd(QWidget* parent) : CellWndStandIn(3, parent)
{
}

ImageWnd::~ImageWnd() = default;

bool ImageWnd::canDrop(CTreeNodeInfo* node)
{
    if (_state == YQ::SettingState)
        return true;
    return node != nullptr && node->GetTreeNodeType() == TreeNodeType_Image;
}
