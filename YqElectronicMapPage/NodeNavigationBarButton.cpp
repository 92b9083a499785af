/*
 * Passes the button's plain click on as a signal that carries the button itself, and relabels the
 * button when its node is renamed.
 */
#include "NodeNavigationBarButton.h"

#include <EMapTreeNode.h>

namespace emap_page {

NodeNavigationBarButton::NodeNavigationBarButton(EMapTreeNode* node, QWidget* parent)
    : QPushButton(parent), m_node(node)
{
    // Named through QAbstractButton because the class's own clicked signal hides the inherited
    // one.
    connect(this, &QAbstractButton::clicked, this, &NodeNavigationBarButton::onClicked);
    if (node != nullptr)
        connect(node, &EMapTreeNode::displayNameChanged, this, &NodeNavigationBarButton::onNodeDisplayNameChanged);
}

NodeNavigationBarButton::~NodeNavigationBarButton() = default;

void NodeNavigationBarButton::onClicked()
{
    emit clicked(this);
}

void NodeNavigationBarButton::onNodeDisplayNameChanged(EMapTreeNode*, const QString& name)
{
    setText(name + QStringLiteral(" > "));
}

} // namespace emap_page
