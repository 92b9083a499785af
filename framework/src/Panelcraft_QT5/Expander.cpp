/*
 * Stacks a header, a content container and a grip in one column, and folds the section by hiding
 * the container. A click on the header arrives through its clicked signal and flips the state by
 * way of expand(), which also turns the header's arrow. Content comes in as a replaceable widget
 * or as a layout, and both ways leave the section folded.
 */
#include "Expander.h"

#include "DragThumb.h"
#include "ExpanderHeader.h"

#include <QGridLayout>
#include <QVBoxLayout>

Expander::Expander(QString iconName, QString title, QWidget* parent)
    : QWidget(parent)
{
    _header = new ExpanderHeader(iconName, title, this);
    _header->setObjectName("expanderHeader");
    _header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _contentContainer = new QWidget(this);
    _contentContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _dragThumb = new DragThumb(this);
    _dragThumb->setFixedHeight(12);
    _dragThumb->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_header);
    layout->addWidget(_contentContainer);
    layout->addWidget(_dragThumb);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _contentWidget = nullptr;
    connect(_header, &ExpanderHeader::clicked, this, &Expander::onHeaderClicked);
    // Comes last because it uses both the header and the container.
    expand(false);
}

void Expander::expand(bool expanded)
{
    _contentContainer->setVisible(expanded);
    _header->updateDirection(expanded ? IndicatorLabel::IndicatorUp : IndicatorLabel::IndicatorDown);
    _expanded = expanded;
}

void Expander::addContentWidget(QWidget* content)
{
    // The grid is made on first use, so that setContentLayout() still finds a container without a
    // layout.
    if (_contentContainer->layout() == nullptr) {
        auto* grid = new QGridLayout(_contentContainer);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    if (_contentWidget != nullptr) {
        _contentContainer->layout()->removeWidget(_contentWidget);
        // Earlier content is destroyed here, so callers must not keep pointers to it.
        delete _contentWidget;
        _contentWidget = nullptr;
    }
    if (content == nullptr)
        return;
    _contentContainer->layout()->addWidget(content);
    _contentWidget = content;
    expand(false);
}

void Expander::setContentLayout(QLayout* layout)
{
    if (layout == nullptr)
        return;
    // A QWidget does not replace a layout it already has, so this cannot follow addContentWidget()
    // or an earlier call.
    Q_ASSERT_X(_contentContainer->layout() == nullptr, "Expander", "_contentContainer->layout() == 0");
    _contentContainer->setLayout(layout);
    expand(false);
}

void Expander::enableSetting(bool enabled)
{
    _header->setState(enabled ? ExpanderHeader::HeaderSetting : ExpanderHeader::HeaderNormal);
}

void Expander::onHeaderClicked()
{
    expand(!_expanded);
}
