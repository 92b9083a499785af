/*
 * Gives the interface its default behaviour: the three setters store their value, the remaining
 * hooks do nothing, and a derived class overrides what it needs. Notifications from all elements
 * leave through one static callback and its user pointer, and are dropped while no callback is
 * set.
 */
#include "IClientUiElement.h"

YQ::NotifyCallback IClientUiElement::s_pFun = nullptr;
void* IClientUiElement::s_userdata = nullptr;

IClientUiElement::IClientUiElement()
    : _tab(static_cast<YQ::TabType>(0)), _state(static_cast<YQ::StateType>(0)), _mode(static_cast<YQ::ModeType>(0))
{
}

IClientUiElement::~IClientUiElement() = default;

void IClientUiElement::preSetTab()
{
}

void IClientUiElement::preSetState()
{
}

void IClientUiElement::setTab(YQ::TabType tab)
{
    _tab = tab;
}

void IClientUiElement::setState(YQ::StateType state)
{
    _state = state;
}

void IClientUiElement::setMode(YQ::ModeType mode)
{
    _mode = mode;
}

void IClientUiElement::init(YQ::TabType, YQ::StateType, void*)
{
}

void IClientUiElement::unInit(void*)
{
}

void IClientUiElement::setNotify(const YQ::_NOTIFY_PARAM*)
{
}

void IClientUiElement::setEvent(const QD_EVENT_INFO*, int, int)
{
}

void IClientUiElement::rightControl()
{
}

QMenu* IClientUiElement::menu()
{
    return nullptr;
}

// A null callback switches notifications off.
void IClientUiElement::setNotifyCallBack(int (*callback)(YQ::_NOTIFY_PARAM const*, void*), void* user)
{
    s_pFun = callback;
    s_userdata = user;
}

void IClientUiElement::notify(YQ::_NOTIFY_PARAM const* notification)
{
    if (s_pFun == nullptr)
        return;
    // The callback runs before this returns, and its result is ignored.
    s_pFun(notification, s_userdata);
}

void IClientUiElement::notify(YQ::NotifyType type, void const* data)
{
    // The record lives on the stack and only borrows the data pointer, so a receiver that needs it
    // after the call has to copy it.
    YQ::_NOTIFY_PARAM notification;
    notification.type = type;
    notification.data = data;
    notify(&notification);
}
