/*
 * Hosts one property editor at a time under a fixed title. Notifications choose the node, showNode
 * fetches that node's editor widget and puts it into the property layout, and removePropertyWidget
 * takes it out again. Nothing is shown unless the state is SettingState, and leaving that state
 * drops both editor and node, so a later return starts with an empty bar.
 */
#include "PropertyBar.h"

#include <EMapTreeNode.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace emap_page {

PropertyBar::PropertyBar(QWidget* parent) : QFrame(parent)
{
    setFixedWidth(220);
    auto* title = new QFrame(this);
    title->setObjectName(QStringLiteral("itemTitleFrame"));
    title->setFixedHeight(31);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Plain);
    auto* text = new QLabel(tr("Propertys"), title);
    text->setObjectName(QStringLiteral("itemTitleText"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->addWidget(text);

    m_propertyLayout = new QVBoxLayout();
    m_propertyLayout->setSpacing(0);
    m_propertyLayout->setContentsMargins(3, 3, 3, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addLayout(m_propertyLayout);
    layout->addStretch();
}

PropertyBar::~PropertyBar() = default;

void PropertyBar::setState(YQ::StateType state)
{
    IClientUiElement::setState(state);
    setVisible(state == YQ::SettingState);
    if (state != YQ::SettingState)
        removePropertyWidget();
}

void PropertyBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    switch (notification->type) {
    case YQ::NotifyEMapShow:
    case YQ::NotifyEMapNodeSelected:
        showNode(static_cast<EMapTreeNode*>(const_cast<void*>(notification->data)));
        break;
    case YQ::NotifyEMapRemovePanel:
    case YQ::NotifyEMapItemDeleted:
        removePropertyWidget();
        break;
    default:
        break;
    }
}

void PropertyBar::showNode(EMapTreeNode* node)
{
    // Show notifications arrive in other states too; they are dropped, not remembered.
    if (state() != YQ::SettingState)
        return;
    if (node == nullptr) {
        removePropertyWidget();
        return;
    }
    // Choosing the same node again keeps its editor, with whatever is being typed there.
    if (node == m_curNode)
        return;
    removePropertyWidget();
    const qlonglong address = node->nodeData(EMapDataPropertyWidget).toLongLong();
    // The node hands its widget over as a number inside the variant; 0 means it has no editor.
    auto* widget = reinterpret_cast<QWidget*>(static_cast<quintptr>(address));
    if (widget != nullptr) {
        m_propertyLayout->addWidget(widget);
        m_propertyWidget = widget;
    }
    // Set even without an editor, so that the same node is not asked again.
    m_curNode = node;
}

void PropertyBar::removePropertyWidget()
{
    // Both members are guarded pointers: an editor destroyed elsewhere reads as null here and is
    // skipped.
    if (m_propertyWidget != nullptr) {
        m_propertyLayout->removeWidget(m_propertyWidget);
        m_propertyWidget->hide();
        m_propertyWidget->deleteLater();
    }
    m_propertyWidget = nullptr;
    m_curNode = nullptr;
}

} // namespace emap_page
