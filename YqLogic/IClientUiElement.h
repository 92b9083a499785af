// The life-cycle interface of every page, bar, page host and tile, and the
// one process-wide notification channel through which any of them reaches
// the main window. GUI thread only; the statics are not locked.
#pragma once

#include "YqLogicGlobal.h"

#include <yq/YqTypes.h>

#include <qd/QdRecords.h>

#include <QtPlugin>

class QMenu;

class YQLOGIC_EXPORT IClientUiElement
{
public:
    IClientUiElement();
    virtual ~IClientUiElement();

    YQ::TabType tab() const { return _tab; }
    YQ::StateType state() const { return _state; }
    YQ::ModeType mode() const { return _mode; }

    virtual void preSetTab();
    virtual void preSetState();
    virtual void setTab(YQ::TabType tab);
    virtual void setState(YQ::StateType state);
    virtual void setMode(YQ::ModeType mode);
    virtual void init(YQ::TabType tab, YQ::StateType state, void* context);
    virtual void unInit(void* context);
    virtual void setNotify(const YQ::_NOTIFY_PARAM* notification);
    virtual void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex);
    virtual void rightControl();
    virtual QMenu* menu();

    // Replaces the registered callback and its user pointer.
    static void setNotifyCallBack(int (*callback)(YQ::_NOTIFY_PARAM const*, void*), void* user);
    // Hands the record to the registered callback; nothing without one.
    void notify(YQ::_NOTIFY_PARAM const* notification);
    void notify(YQ::NotifyType type, void const* data);

    static YQ::NotifyCallback s_pFun;
    static void* s_userdata;

protected:
    YQ::TabType _tab;
    YQ::StateType _state;
    YQ::ModeType _mode;
};

Q_DECLARE_INTERFACE(IClientUiElement, "IClientUiElement")
