#include "PlayView.h"

PlayView::PlayView(QWidget* parent) : QWidget(parent)
{
}

PlayView::~PlayView() = default;

void PlayView::setLayoutType(int layout, int property)
{
    _layoutCalls.emplace_back(layout, property);
    _layoutType = layout;
    _layoutTypeProperty = property;
}

const std::vector<std::pair<int, int>>& PlayView::layoutCalls() const
{
    return _layoutCalls;
}

int PlayView::layoutType() const
{
    return _layoutType;
}

int PlayView::layoutTypeProperty() const
{
    return _layoutTypeProperty;
}
