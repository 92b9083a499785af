/*
 * Rebuilds a row of path buttons for a map node and turns clicks on them into mapNodeClicked.
 * setCurShowMapNode takes the previous row down through clear, then follows the parent links up
 * from the node; onBtnClicked filters the clicks. The stretch item is made once and moves in and
 * out of the layout, with m_spacerInLayout telling who owns it.
 */
#include "NodeNavigationBar.h"

#include "NodeNavigationBarButton.h"

#include <EMapTreeNode.h>

#include <QHBoxLayout>
#include <QSpacerItem>

namespace emap_page {

NodeNavigationBar::NodeNavigationBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setStyleSheet(QStringLiteral(
        "#navigationBar{background:none;}QPushButton{background:none;border:solid 1px rgb(51,51,51);font-size:12pt;}"
        "QPushButton:hover{background:rgb(51,153,255);border:solid 1px rgb(51,51,51);}"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

NodeNavigationBar::~NodeNavigationBar()
{
    // A layout deletes the items it holds, so the spacer is freed here only while it is outside.
    if (!m_spacerInLayout)
        delete m_spacer;
}

void NodeNavigationBar::clear()
{
    for (NodeNavigationBarButton* button : m_buttons) {
        m_layout->removeWidget(button);
        button->hide();
        // A click can lead back here through the page while the button is still emitting, so the
        // deletion waits for the event loop.
        button->deleteLater();
    }
    m_buttons.clear();
    if (m_spacerInLayout) {
        m_layout->removeItem(m_spacer);
        m_spacerInLayout = false;
    }
    m_curMapNode = nullptr;
}

void NodeNavigationBar::setCurShowMapNode(EMapTreeNode* node)
{
    if (!m_buttons.empty() || m_spacerInLayout)
        clear();
    if (node == nullptr)
        return;
    for (EMapTreeNode* step = node; step != nullptr; step = step->parent()) {
        auto* button = new NodeNavigationBarButton(step, nullptr);
        button->setText(step->nodeData(EMapDataDisplayName).toString() + QStringLiteral("> "));
        connect(button, &NodeNavigationBarButton::clicked, this, &NodeNavigationBar::onBtnClicked);
        m_buttons.push_back(button);
    }
    // m_buttons runs from the node to the root; the reverse walk puts the root leftmost.
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
        m_layout->addWidget(*it);
    m_layout->addItem(m_spacer);
    m_spacerInLayout = true;
    m_curMapNode = node;
}

void NodeNavigationBar::onBtnClicked(NodeNavigationBarButton* sender)
{
    EMapTreeNode* node = sender != nullptr ? sender->node() : nullptr;
    // The node is null once freed, and the shown map's own button does nothing.
    if (node == nullptr || node == m_curMapNode)
        return;
    if (node->nodeData(EMapDataNodeType).toInt() == EMapNodeNone)
        return;
    emit mapNodeClicked(node);
}

} // namespace emap_page
