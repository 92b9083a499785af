// The strip a tile shows at its bottom while it plays on its own: its
// channel's time line with "Forward" and "Next frame" over it. A left
// release on a button is reported as the action type the tile carries out;
// double clicks stop at the bar.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QByteArray>
#include <QWidget>

class QPushButton;
class SimpleTimeLine;
class VideoWnd;

class YQPLAYVIEW_EXPORT VideoWndMacToolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTimeLineHeight = 40;
    static constexpr int kButtonSize = 24;

    explicit VideoWndMacToolBar(QWidget* parent);
    ~VideoWndMacToolBar() override;

    SimpleTimeLine* timeLine() const { return _timeLine; }
    // The time line shows this channel's records; the bar keeps the text.
    void setChannelGuid(const QByteArray& guid);
    // The forward button shows stop while the time line plays forward.
    void updateBtnIcon(VideoWnd* wnd);

    QPushButton* nextFrameButton() const { return _nextFrameBtn; }
    QPushButton* forwardButton() const { return _forwardBtn; }

    bool eventFilter(QObject* obj, QEvent* event) override;

signals:
    void toolBarBtnClicked(int actionType, void* param);

private:
    QPushButton* newButton(int cell, const QString& toolTip);

    SimpleTimeLine* _timeLine = nullptr;
    QPushButton* _nextFrameBtn = nullptr;
    QPushButton* _forwardBtn = nullptr;
    QByteArray _channelGuid;
};
