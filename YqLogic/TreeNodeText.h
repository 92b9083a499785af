// What the client's tree models read of a shared-data tree node: the name
// of its record, the position among its siblings and a child by row.
#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <vector>

class CTreeNodeInfo;

class TreeNodeText {
public:
    // The server's, device's, channel's, group's or view's name (UTF-8,
    // read within its field); empty for any other node.
    static QString name(CTreeNodeInfo* node);
    // The node's position among its parent's children; 0 without a parent
    // or when it is not found there.
    static int row(CTreeNodeInfo* node);
    // The child at row, or null.
    static CTreeNodeInfo* child(CTreeNodeInfo* node, int row);
    // Is the channel offline (its record says so)?
    static bool isOffline(CTreeNodeInfo* channel);
    // Servers and devices are only enabled; channels can be selected and
    // dragged; any other node has no flags.
    static Qt::ItemFlags deviceTreeFlags(CTreeNodeInfo* node);
};
