/*
 * Stacks the two property widgets in a splitter and passes each notification on to both, leaving
 * them to pick the types they handle and to check for null.
 */
#include "PropertyBar.h"

#include "ItemPropertyWidget.h"
#include "ViewPropertyWidget.h"

#include <QSplitter>
#include <QVBoxLayout>

PropertyBar::PropertyBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("propertyBar"));
    setFixedWidth(220);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    _viewProperty = new ViewPropertyWidget(splitter);
    _itemProperty = new ItemPropertyWidget(splitter);
    // Adding a widget already in the splitter moves it to the end, so this order leaves the view
    // properties on top.
    splitter->addWidget(_viewProperty);
    splitter->addWidget(_itemProperty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
}

PropertyBar::~PropertyBar() = default;

void PropertyBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    _viewProperty->setNotify(notification);
    _itemProperty->setNotify(notification);
}
