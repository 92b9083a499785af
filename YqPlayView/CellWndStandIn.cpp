/*
 * Implements a cell window as a centred, word-wrapped label that shows the item text of its init
 * node. That text is remembered and written back, together with the window's kind, when a
 * notification arrives in view editing. The state set beforehand decides whether such a write
 * happens.
 */
#include "CellWndStandIn.h"

#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

CellWndStandIn::CellWndStandIn(int kind, QWidget* parent) : QLabel(parent), _kind(kind)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
}

CellWndStandIn::~CellWndStandIn() = default;

void CellWndStandIn::setTab(YQ::TabType tab)
{
    _tab = tab;
}

void CellWndStandIn::setState(YQ::StateType state)
{
    _state = state;
}

void CellWndStandIn::init(YQ::TabType tab, YQ::StateType state, void*)
{
    _tab = tab;
    _state = state;
}

void CellWndStandIn::unInit(void*)
{
}

void CellWndStandIn::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
    // The text comes from the init node, not from the view item node that is written later. A
    // missing node or record empties the label.
    const QD_VIEW_ITEM_RECORD* item = initNode != nullptr ? initNode->GetViewItem() : nullptr;
    _itemText = item != nullptr ? QString::fromStdString(qd::readText(item->itemText)) : QString();
    setText(_itemText);
}

void CellWndStandIn::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
}

void CellWndStandIn::setShow(bool show)
{
    setVisible(show);
}

void CellWndStandIn::safeDelete()
{
    // The window vanishes at once, but the object lives until control returns to the event loop,
    // so this may be called from one of its own handlers.
    hide();
    setGeometry(0, 0, 0, 0);
    deleteLater();
}

int CellWndStandIn::type()
{
    return _kind;
}

void CellWndStandIn::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    if (viewItemNode == nullptr || reason == nullptr || _state != YQ::SettingState)
        return;
    QD_VIEW_ITEM_RECORD* item = viewItemNode->GetViewItem();
    if (item == nullptr)
        return;
    // This reason marks the item as empty and leaves its text in place; any other reason writes
    // both kind and text.
    if (reason->type == YQ::NotifyItemUpdate23) {
        item->itemKind = QD_EMPTY_VIEW_ITEM;
    } else {
        item->itemKind = static_cast<int32_t>(_kind);
        qd::writeText(item->itemText, _itemText.toStdString());
    }
    yqViewGroupListModel()->setDataChanged();
}
