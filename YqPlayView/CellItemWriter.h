// What a web page, picture or hot-spot cell writes into its view item when
// the view is edited: its kind (kind 0 when the cell is emptied, the text
// kept) and, for the first two, the address or path cut to the field.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QString>

class CTreeNodeInfo;
namespace YQ {
struct _NOTIFY_PARAM;
}

class YQPLAYVIEW_EXPORT CellItemWriter
{
public:
    // Writes only for the cell's own item node while the view is edited;
    // text null leaves the item's text alone.
    static void write(CTreeNodeInfo* viewItemNode, const CTreeNodeInfo* ownNode, bool editing,
                      const YQ::_NOTIFY_PARAM* reason, int kind, const QString* text);
};
