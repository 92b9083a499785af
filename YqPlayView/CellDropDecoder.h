// Turns the data of a drag over a layout cell back into what it names: a
// tree node ("pointer/CTreeNodeInfo") or another cell ("pointer/LayoutItem").
// Both carry bare addresses, so they count only for a drag started in this
// process (a non-null drag source) and only when the address is one of the
// known nodes or cells: the address is compared, never followed.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QString>

#include <vector>

class CTreeNodeInfo;
class QMimeData;
class QObject;

class YQPLAYVIEW_EXPORT CellDropDecoder
{
public:
    static QString cellMimeType();
    // The cell's own drag data: its address as base-10 text.
    static QMimeData* makeCellMimeData(const QObject* cell);

    // The dragged node when it lies in one of roots; else null.
    static CTreeNodeInfo* node(const QMimeData* data, const QObject* dragSource,
                               const std::vector<CTreeNodeInfo*>& roots);
    // The dragged cell when it is one of cells; else null.
    static QObject* cell(const QMimeData* data, const QObject* dragSource, const std::vector<QObject*>& cells);

    // What a drop may name: the shared-data client's device and view-group
    // trees and the list of additional items.
    static std::vector<CTreeNodeInfo*> clientRoots();
};
