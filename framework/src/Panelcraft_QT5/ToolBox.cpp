/*
 * Stacks sections and passes the open state between them: an item reports a click on its head, and
 * selectItem closes the old section before it opens the new one.
 */
#include "ToolBox.h"

#include "ToolBoxItem.h"

#include <QVBoxLayout>

ToolBox::ToolBox(QWidget* parent)
    : QFrame(parent)
{
    qRegisterMetaType<ToolBoxItem*>("ToolBoxItem*");
    _layout = new QVBoxLayout(this);
    _layout->setSpacing(0);
    _layout->setContentsMargins(0, 0, 0, 0);
}

ToolBoxItem* ToolBox::addItem(const QString& title, QWidget* body, ToolBoxItemHeadButtonRole role)
{
    auto* item = new ToolBoxItem(title, body, role, this);
    connect(item, &ToolBoxItem::clicked, this, &ToolBox::onItemClicked);
    _layout->addWidget(item);
    // Each new section takes over, so the last one added is open at first.
    selectItem(item);
    return item;
}

void ToolBox::selectItem(ToolBoxItem* item)
{
    // A click on the open section's head does not close it.
    if (item == _selectedItem)
        return;
    // Nothing is open before the first item; passing null closes the open section and leaves none.
    if (_selectedItem != nullptr)
        _selectedItem->setSelected(false);
    _selectedItem = item;
    if (_selectedItem != nullptr)
        _selectedItem->setSelected(true);
}

void ToolBox::onItemClicked(ToolBoxItem* item)
{
    selectItem(item);
}
