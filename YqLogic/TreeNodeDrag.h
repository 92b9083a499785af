// The drag format "pointer/CTreeNodeInfo": the address of a tree node as
// signed decimal text, meaningful only inside this client. The models make
// it; the drop sides turn it back into a node only through nodeFromDrop,
// which never follows an address it has not found in a current tree.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

#include <vector>

class CTreeNodeInfo;
class QMimeData;
class QObject;

class YQLOGIC_EXPORT TreeNodeDrag {
public:
    static QString mimeType();
    static QMimeData* makeMimeData(const CTreeNodeInfo* node);
    // The dragged node when the drag comes from this process (dragSource is
    // what QDropEvent::source() gives: null for a drag from elsewhere) and
    // its node is one of roots or lies below one of them; else null.
    static CTreeNodeInfo* nodeFromDrop(const QMimeData* data, const QObject* dragSource,
                                       const std::vector<CTreeNodeInfo*>& roots);
};
