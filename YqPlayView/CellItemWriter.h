// What a cell writes into its view item when the view is edited: its kind
// (kind 0 when the cell is emptied, the rest kept); for a web page or a
// picture the address or path cut to the field, for a camera the channel
// dropped into it and the stream it opens. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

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
    // A camera cell: written for any view item node while the view is
    // edited; a drop writes only a dropped channel.
    static void writeCamera(CTreeNodeInfo* viewItemNode, bool editing, const YQ::_NOTIFY_PARAM* reason,
                            int streamType);

private:
    // The item the update is for, null when nothing is to be written.
    static QD_VIEW_ITEM_RECORD* editedItem(CTreeNodeInfo* viewItemNode, bool editing,
                                           const YQ::_NOTIFY_PARAM* reason);
};
