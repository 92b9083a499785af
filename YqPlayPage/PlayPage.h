// The live view and playback page: a play view and, in the playback tab,
// the time-line bar under it. It hands both its life cycle, tab, state and
// notifications, the view its server events, and exports the time selected
// on the bar from the view's checked cells.
#pragma once

#include "YqPlayPageGlobal.h"

#include <PageWidget.h>

class PageTimeLineBar;
class PlayView;

class YQPLAYPAGE_EXPORT PlayPage : public PageWidget
{
    Q_OBJECT

public:
    explicit PlayPage(QWidget* parent = nullptr);
    ~PlayPage() override;

    PlayView* playView() const { return _playView; }
    PageTimeLineBar* timeLineBar() const { return _timeLineBar; }

    YQ::_PageData pageData() const override;
    // A saved view's name, or "View" followed by the layout's short name.
    QString pageText() const;

    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    // The page's own view is the context of both the view and the bar.
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;

    // Hidden in the setting state; otherwise shown in the playback tab only.
    void updateTimeLineBarVisiblity();
    // The time selected on the bar, from the view's checked cells, into the
    // export queue after the operator confirmed name and folder. True when
    // handled (queued, or the dialog cancelled); false when there was
    // nothing valid to export.
    bool createExportTasks();

private:
    void create();
    void exportSelection(QWidget* anchor);
    // Each call the host makes, to the installed page call observer.
    void trace(const char* what, int type, int value) const;

    PlayView* _playView = nullptr;
    PageTimeLineBar* _timeLineBar = nullptr;
};
