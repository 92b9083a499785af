/*
 * Builds a one-row form with a disabled edit and fills it once from the node; later changes of the
 * node do not reach it.
 */
#include "ChannelNodePropertyWidget.h"

#include "EMapTreeNode.h"

#include <QGridLayout>
#include <QLabel>

ChannelNodePropertyWidget::ChannelNodePropertyWidget(EMapTreeNode* node, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), _nameEdit(new QLineEdit(nullptr)), _node(node)
{
    _nameEdit->setEnabled(false);
    auto* layout = new QGridLayout(nullptr);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Name"), nullptr), 0, 0);
    layout->addWidget(_nameEdit, 0, 1, 1, 2);
    // Gives the label and the edit, both created without a parent, to this widget.
    setLayout(layout);
    _init();
}

ChannelNodePropertyWidget::~ChannelNodePropertyWidget() = default;

void ChannelNodePropertyWidget::_init()
{
    // Without a node the field stays empty.
    if (_node != nullptr)
        _nameEdit->setText(_node->nodeData(EMapDataDisplayName).toString());
}
