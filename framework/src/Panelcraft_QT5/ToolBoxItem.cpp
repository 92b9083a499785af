/*
 * Joins a head and a body and relays the head's signals. A click does not open the section here:
 * it is passed on with the item itself, and the owner answers through setSelected.
 */
#include "ToolBoxItem.h"

#include <QVBoxLayout>

ToolBoxItem::ToolBoxItem(const QString& title, QWidget* body, ToolBoxItemHeadButtonRole role, QWidget* parent)
    : QFrame(parent)
    , _body(body)
{
    _head = new ToolBoxItemHead(title, role, this);
    _head->setObjectName("header");
    connect(_head, &ToolBoxItemHead::searchTextChanged, this, &ToolBoxItem::searchTextChanged);
    connect(_head, &ToolBoxItemHead::buttonClicked, this, &ToolBoxItem::headButtonClicked);
    connect(_head, &ToolBoxItemHead::clicked, this, &ToolBoxItem::onHeadClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_head);
    // The layout makes the body a child of this item, which then deletes it. It stays hidden until
    // selected; a null body leaves a section with only a head.
    if (_body != nullptr) {
        layout->addWidget(_body);
        _body->hide();
    }
}

void ToolBoxItem::setSelected(bool selected)
{
    _head->setSelected(selected);
    if (_body != nullptr)
        _body->setVisible(selected);
}

void ToolBoxItem::onHeadClicked()
{
    emit clicked(this);
}
