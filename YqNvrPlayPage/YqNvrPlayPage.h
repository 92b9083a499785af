// The recorder playback page: the camera and search bar on the left, a
// play view above the time-line bar on the right. It holds no search or
// playback logic of its own: it routes notifications between its parts and
// the view's record manager, and exports a selected time range of the
// checked cameras.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <PageWidget.h>

class NvrLeftBar;
class NvrTimelineBar;
class PlayView;
class QDateTime;

class YQNVRPLAYPAGE_EXPORT YqNvrPlayPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqNvrPlayPage(QWidget* parent = nullptr);
    ~YqNvrPlayPage() override;

    YQ::_PageData pageData() const override;
    void init(YQ::TabType tab, YQ::StateType state, void* data) override;
    void unInit(void* data) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;

    NvrLeftBar* leftBar() const { return _leftBar; }
    PlayView* playView() const { return _playView; }
    NvrTimelineBar* timelineBar() const { return _timelineBar; }

private slots:
    void onNvrTimelineBarLayoutBtnClicked(int layoutType);
    void onRecordDataChangeded(const QDateTime* st = nullptr, const QDateTime* et = nullptr);
    void onNvrLeftBarRefleshRecordBtnClicked();
    void onNvrLeftBarShowRecordBtnClicked();

private:
    void search();
    // The selected range of the checked cameras into the export queue once
    // the operator confirmed name and folder. True when handled (queued,
    // or the dialog cancelled); false when there was nothing to export.
    bool createExportTasks();
    void sendToChildren(const YQ::_NOTIFY_PARAM* notification);

    NvrLeftBar* _leftBar = nullptr;
    PlayView* _playView = nullptr;
    NvrTimelineBar* _timelineBar = nullptr;
};
