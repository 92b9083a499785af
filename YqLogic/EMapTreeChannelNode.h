// An item placed on a map, in practice a camera, holding its own copy of
// the item record. Its name is the channel's current name, looked up in
// the shared-data library; position, display name and description can be
// changed.
#pragma once

#include "EMapTreeNode.h"

class EMapTreeChannelNode : public EMapTreeNode {
    Q_OBJECT
public:
    EMapTreeChannelNode(EMapTree* tree, const __tagQdEMapItemParam& item);
    ~EMapTreeChannelNode() override;

    QVariant nodeData(EMapTreeNodeDataType kind) override;
    void setNodeData(EMapTreeNodeDataType kind, const QVariant& value) override;

private:
    __tagQdEMapItemParam _item;
};
