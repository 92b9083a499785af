/*
 * Lays out a bar of fixed height from left to right, in the order its widgets are added.
 */
#include "FrameBox.h"

#include <QHBoxLayout>
#include <QLabel>

FrameBox::FrameBox(QWidget* parent) : QFrame(parent), _layout(new QHBoxLayout(this))
{
    setFixedHeight(37);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    _layout->setContentsMargins(10, 4, 6, 4);
    _layout->setSpacing(0);
}

FrameBox::~FrameBox() = default;

void FrameBox::AddTitile(QLabel* label)
{
    _widgets.push_back(label);
    _layout->addWidget(label);
    // The stretch pushes controls added later to the right end, so the title has to come first.
    _layout->addStretch();
}

void FrameBox::AddControls(QWidget* widget)
{
    _widgets.push_back(widget);
    _layout->addWidget(widget);
}
