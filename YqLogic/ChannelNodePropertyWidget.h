// Shows the name of an item on a map, read-only.
#pragma once

#include "YqLogicGlobal.h"

#include <QLineEdit>
#include <QWidget>

class EMapTreeNode;

class YQLOGIC_EXPORT ChannelNodePropertyWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChannelNodePropertyWidget(EMapTreeNode* node, QWidget* parent = nullptr);
    ~ChannelNodePropertyWidget() override;

    QLineEdit* _nameEdit;
    EMapTreeNode* _node;

private:
    void _init();
};
