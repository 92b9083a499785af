// The strip along the top of a tile: the channel name, the data rate while
// it plays and a state word. Its tick refreshes the rate and the SDK's
// window while the tile plays.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QWidget>

class QLabel;
class QTimer;
class VideoWnd;

class YQPLAYVIEW_EXPORT VideoWndTitleBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 200;

    VideoWndTitleBar(int height, QWidget* parent);
    ~VideoWndTitleBar() override;

    void updateTitleBar(VideoWnd* wnd);

    QString nameText() const;
    QString stateText() const;
    QString rateText() const;
    bool isRefreshing() const;

public slots:
    void onTimerRefreshTitle();

private:
    void create();

    QLabel* _nameLabel = nullptr;
    QLabel* _rateLabel = nullptr;
    QLabel* _stateLabel = nullptr;
    QTimer* _refreshTimer = nullptr;
};
