// A page of the tests that stands in for a real one: it reports the page
// record it was given and records every call that reaches it, in order, so
// the window hosting it can be built and checked. GUI thread only.
#pragma once

#include <PageWidget.h>

#include <yq/YqRecords.h>

#include <QString>

#include <vector>

class QMenu;

class StandInPage : public PageWidget
{
    Q_OBJECT

public:
    // what: "init", "unInit", "setNotify", "setEvent", "preSetTab",
    // "setTab", "setState", "setMode".
    struct Call {
        QString what;
        int type = 0;
        int value = 0;
    };

    StandInPage(const YQ::_PageData& data, QWidget* parent);
    ~StandInPage() override;

    YQ::_PageData pageData() const override;
    void setPageData(const YQ::_PageData& data);

    const std::vector<Call>& calls() const;
    int count(const QString& what) const;
    std::vector<int> notifyTypes() const;

    // The menu menu() returns; not owned, null by default.
    void setMenu(QMenu* menu);
    QMenu* menu() override;

    // init: type = tab, value = state (both stored).
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    // type = notification type; for 7 value = the command id.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    // type = event type, value = channel index.
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void setMode(YQ::ModeType mode) override;

private:
    void record(const QString& what, int type, int value);

    YQ::_PageData _data;
    std::vector<Call> _calls;
    QMenu* _menu = nullptr;
};
