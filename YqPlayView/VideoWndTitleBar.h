// The strip along the top of a tile: the channel name, the time played and
// the data rate while it plays, marks for recording, sound, talk and alarm,
// and a state word. Its background tells whether the tile is selected, user
// stopped or playing on its own; the style sheet sets the four colours. Its
// tick refreshes the rate, the time and the SDK's window while the tile
// plays.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QColor>
#include <QWidget>

#include <memory>

class ElidedLabel;
class QLabel;
class QMovie;
class QTimer;
class VideoWnd;

class YQPLAYVIEW_EXPORT VideoWndTitleBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor titleBkColor READ titleBkColor WRITE setTitleBkColor)
    Q_PROPERTY(QColor selectedTitleBkColor READ selectedTitleBkColor WRITE setSelectedTitleBkColor)
    Q_PROPERTY(QColor userStopTitleBkColor READ userStopTitleBkColor WRITE setUserStopTitleBkColor)
    Q_PROPERTY(QColor independentTitleBkColor READ independentTitleBkColor WRITE setIndependentTitleBkColor)

public:
    static constexpr int kRefreshMs = 200;

    // The marks, in the order of the row.
    enum Mark { ServerRecordingMark, LocalRecordingMark, MicrophoneMark, SpeakerMark, AlarmMark, MarkCount };

    VideoWndTitleBar(int height, QWidget* parent);
    ~VideoWndTitleBar() override;

    void updateTitleBar(VideoWnd* wnd);
    // Keeps the bar's right end free for what lies over it (the cell's
    // export check box): the state word moves left of it.
    void setRightRoom(int pixels);

    QColor titleBkColor() const { return _titleBkColor; }
    void setTitleBkColor(QColor color) { _titleBkColor = color; }
    QColor selectedTitleBkColor() const { return _selectedTitleBkColor; }
    void setSelectedTitleBkColor(QColor color) { _selectedTitleBkColor = color; }
    QColor userStopTitleBkColor() const { return _userStopTitleBkColor; }
    void setUserStopTitleBkColor(QColor color) { _userStopTitleBkColor = color; }
    QColor independentTitleBkColor() const { return _independentTitleBkColor; }
    void setIndependentTitleBkColor(QColor color) { _independentTitleBkColor = color; }

    // What the bar shows, for the tile's tests.
    QString nameText() const;
    QString timeText() const;
    QString stateText() const;
    QString stateStyle() const;
    QString rateText() const;
    bool isRefreshing() const;
    QLabel* markLabel(Mark mark) const;

public slots:
    void onTimerRefreshTitle();

private:
    void create();
    QLabel* newMark(const QString& toolTip);
    void fitTexts();
    void showMark(Mark mark, bool show, bool isSelected);
    QMovie* markMovie(Mark mark, bool selected);

    ElidedLabel* _nameLabel = nullptr;
    QLabel* _timeLabel = nullptr;
    QLabel* _rateLabel = nullptr;
    QLabel* _serverRecordLabel = nullptr;
    QLabel* _localRecordLabel = nullptr;
    QLabel* _microphoneLabel = nullptr;
    QLabel* _speakerLabel = nullptr;
    QLabel* _alarmLabel = nullptr;
    QLabel* _stateLabel = nullptr;
    // The animated marks' movies, normal and selected, read from the skin
    // when first shown: a view's open builds many bars, which seldom show
    // a mark. The skin hands the movies over; the labels only show them.
    std::unique_ptr<QMovie> _movies[2 * (MarkCount - LocalRecordingMark)];
    QTimer* _refreshTimer = nullptr;
    QColor _titleBkColor;
    QColor _selectedTitleBkColor;
    QColor _userStopTitleBkColor;
    QColor _independentTitleBkColor;
};
