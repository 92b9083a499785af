// A cell window for the grid's tests: it records what its cell does to it,
// answers drops like the window kind it stands for, carries a video-state
// record for kind 1, writes its kind into the view item in view editing,
// and runs an optional hook when it is stopped (unInit, safeDelete), where
// a test can make the stop wait as a tile's stop waits for its connect.
#pragma once

#include <IChild.h>
#include <VideoWndInfo.h>

#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class FakeWnd : public QWidget, public IChild
{
public:
    FakeWnd(int kind, QWidget* parent) : QWidget(parent), _kind(kind)
    {
        qd::zeroFill(_channel);
        _info.channelGuid = _channel.guid;
    }

    // Every call, in order, as "name" or "name:value".
    QStringList calls;
    std::function<void()> onStop;
    int notifyCount = 0;
    int eventCount = 0;
    int lastNotify = 0;
    bool deleted = false;
    // What the notifications carried: the int of 16, 17 and 32, the time of
    // 18 and 19.
    struct Received {
        int type;
        int value;
        QDateTime time;
    };
    std::vector<Received> received;

    void setTab(YQ::TabType tab) override { _tab = tab; calls << QStringLiteral("setTab:%1").arg(tab); }
    void setState(YQ::StateType state) override { _state = state; calls << QStringLiteral("setState:%1").arg(state); }
    void init(YQ::TabType tab, YQ::StateType state, void*) override
    {
        _tab = tab;
        _state = state;
        calls << QStringLiteral("init");
    }
    void unInit(void*) override
    {
        calls << QStringLiteral("unInit");
        stop();
    }
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override
    {
        ++notifyCount;
        lastNotify = notification != nullptr ? notification->type : 0;
        if (notification == nullptr)
            return;
        Received r{notification->type, -1, QDateTime()};
        const bool isTime = r.type == YQ::NotifyPlayTime || r.type == YQ::NotifySeekTime;
        const bool isInt = r.type == YQ::NotifyPlayControl || r.type == YQ::NotifyPlaySpeed || r.type == YQ::NotifyMode;
        if (isTime && notification->data != nullptr)
            r.time = *static_cast<const QDateTime*>(notification->data);
        else if (isInt && notification->data != nullptr)
            r.value = *static_cast<const int*>(notification->data);
        received.push_back(r);
    }
    void setEvent(const QD_EVENT_INFO*, int, int) override { ++eventCount; }
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override
    {
        IChild::setNode(initNode, viewItemNode);
        calls << QStringLiteral("setNode");
        if (const __tagQdChannelParam* channel = channelOf(initNode))
            _channel = *channel;
        else if (const QD_VIEW_ITEM_RECORD* item = initNode != nullptr ? initNode->GetViewItem() : nullptr)
            qd::writeText(_channel.guid, qd::readText(item->channelGuid));
    }
    // A tile takes a camera outside view editing, other windows nothing.
    bool canDrop(CTreeNodeInfo* node) override
    {
        if (_state == YQ::SettingState)
            return true;
        return _kind == QD_CAMERA_VIEW_ITEM && node != nullptr && node->GetTreeNodeType() == TreeNodeType_Channel;
    }
    void setScale(double scale) override
    {
        IChild::setScale(scale);
        calls << QStringLiteral("setScale:%1").arg(scale);
    }
    void setMax(bool max) override
    {
        IChild::setMax(max);
        calls << QStringLiteral("setMax:%1").arg(max ? 1 : 0);
    }
    YQ::_VIDEO_WND_INFO* info() override { return _kind == QD_CAMERA_VIEW_ITEM ? &_info : nullptr; }
    void setPos(int x, int y, int w, int h) override
    {
        setGeometry(x, y, w, h);
        calls << QStringLiteral("setPos:%1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h);
    }
    void setShow(bool show) override
    {
        setVisible(show);
        calls << QStringLiteral("setShow:%1").arg(show ? 1 : 0);
    }
    void safeDelete() override
    {
        calls << QStringLiteral("safeDelete");
        deleted = true;
        hide();
        stop();
        deleteLater();
    }
    int type() override { return _kind; }
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override
    {
        QD_VIEW_ITEM_RECORD* item = viewItemNode->GetViewItem();
        if (reason->type == YQ::NotifyItemCleared) {
            item->itemKind = QD_EMPTY_VIEW_ITEM;
        } else if (reason->type == YQ::NotifyItemDropped) {
            item->itemKind = _kind;
            auto* dropped = static_cast<CTreeNodeInfo*>(const_cast<void*>(reason->data));
            if (const __tagQdChannelParam* channel = channelOf(dropped))
                qd::writeText(item->channelGuid, qd::readText(channel->guid));
        }
        yqViewGroupListModel()->setDataChanged();
    }

    std::string channelGuid() const { return qd::readText(_channel.guid); }
    bool maxed() const { return _max; }

private:
    static const __tagQdChannelParam* channelOf(CTreeNodeInfo* node)
    {
        return node != nullptr ? node->GetChannelParam() : nullptr;
    }
    void stop()
    {
        if (onStop) {
            std::function<void()> hook = std::move(onStop);
            hook();
        }
    }

    int _kind;
    __tagQdChannelParam _channel;
    YQ::_VIDEO_WND_INFO _info;
};
