/*
 * Shows one property panel at a time beneath a fixed title. Notifications drive it: setNotify
 * drops the panel shown so far through clearPanel, then, for a panel notification, puts the new
 * one into _panelLayout and remembers it in _currentPanel. That pointer and the layout change
 * together, so a null pointer means an empty layout.
 */
#include "ItemPropertyWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ItemPropertyWidget::ItemPropertyWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("itemPropertyWidget"));

    auto* title = new QFrame(this);
    title->setObjectName(QStringLiteral("itemTitleFrame"));
    title->setFixedHeight(31);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Plain);
    auto* titleText = new QLabel(tr("Item Property"), title);
    titleText->setObjectName(QStringLiteral("itemTitleText"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(titleText);

    auto* body = new QVBoxLayout();
    body->setSpacing(10);
    body->setContentsMargins(10, 10, 10, 10);
    _panelLayout = new QVBoxLayout();
    body->addLayout(_panelLayout);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addLayout(body);
    layout->addStretch();
}

ItemPropertyWidget::~ItemPropertyWidget() = default;

void ItemPropertyWidget::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    switch (notification->type) {
    case YQ::NotifyViewClicked:
    case YQ::NotifyViewDeleting:
        clearPanel();
        return;
    case YQ::NotifyPropertyPanel: {
        clearPanel();
        // The payload travels as const void*, so the sender must have put in a QWidget* itself,
        // not a pointer to another base of the panel. Null leaves the area empty. The widget must
        // be a new one: the one just cleared is already due for deletion.
        auto* panel = static_cast<QWidget*>(const_cast<void*>(notification->data));
        if (panel == nullptr)
            return;
        _panelLayout->addWidget(panel);
        _currentPanel = panel;
        return;
    }
    default:
        return;
    }
}

// Deleted by the event loop: the cell that made the panel may be inside
// one of the panel's own signals.
void ItemPropertyWidget::clearPanel()
{
    if (_currentPanel == nullptr)
        return;
    _panelLayout->removeWidget(_currentPanel);
    _currentPanel->deleteLater();
    _currentPanel = nullptr;
}
