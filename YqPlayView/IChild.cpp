/*
 * Supplies the default behaviour of a cell window: it records click, nodes, scale and maximised
 * state, and answers the optional queries with neutral values that a window overrides where it
 * differs.
 */
#include "IChild.h"

#include <QLabel>

IChild::IChild() = default;

IChild::~IChild() = default;

void IChild::setClicked(bool clicked)
{
    _clicked = clicked;
}

void IChild::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    _initNode = initNode;
    _viewItemNode = viewItemNode;
}

bool IChild::canDrop(CTreeNodeInfo*)
{
    return _state == YQ::SettingState;
}

bool IChild::canDragMove()
{
    return true;
}

bool IChild::createNewWhenStateChanged(YQ::StateType)
{
    return false;
}

bool IChild::createNewWhenTabChanged(YQ::TabType)
{
    return false;
}

QWidget* IChild::createPropertyWidget()
{
    // Created without a parent, so it leaks unless the receiver takes ownership.
    auto* label = new QLabel(QObject::tr("No property available"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(100);
    return label;
}

YQ::_VIDEO_WND_INFO* IChild::info()
{
    return nullptr;
}

void IChild::setScale(double scale)
{
    // Zero, negative and NaN values are ignored and the previous scale stays.
    if (scale > 0)
        _scale = scale;
}

void IChild::setMax(bool max)
{
    _max = max;
}

void IChild::setTitleRightRoom(int) {}
