// Horizontal recording time line of the playback pages. The middle line
// marks the play time; the widget shows a span around it chosen from sixteen
// zoom steps, ticks with labels, two grooves coloured by recording, the date
// and time of the middle line and, in selection mode, two handles.
#pragma once

#include "PanelcraftGlobal.h"
#include "TimeLineDrag.h"
#include "TimeLineScale.h"
#include "TimeLineSelection.h"
#include "TimeLineTickLabels.h"

#include <qd/QdEnums.h>

#include <QColor>
#include <QDateTime>
#include <QLinearGradient>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <ctime>
#include <memory>

Q_DECLARE_METATYPE(QLinearGradient)

class QLabel;
class QPushButton;
class QTimer;
class TimeLineCalendar;
class TimeLineDataMgrBase;
class TimeLineMiddleLabels;
class TimeLinePoints;
class TimeSelectHandle;

class PANELCRAFT_EXPORT TimeLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int pixelPrecision READ pixelPrecision WRITE setPixelPrecision)
    Q_PROPERTY(QColor bkColor READ bkColor WRITE setBkColor)
    Q_PROPERTY(QColor tickMaskColor READ tickMaskColor WRITE setTickMaskColor)
    Q_PROPERTY(QLinearGradient middleLineGradient READ middleLineGradient WRITE setMiddleLineGradient)
    Q_PROPERTY(QColor dataGrooveBkColor READ dataGrooveBkColor WRITE setDataGrooveBkColor)
    Q_PROPERTY(QColor semitransparentLayerColor READ semitransparentLayerColor WRITE setSemitransparentLayerColor)
    Q_PROPERTY(QColor handleTimePanelBkColor READ handleTimePanelBkColor WRITE setHandleTimePanelBkColor)
    Q_PROPERTY(QColor handleTimePanelForegroundColor READ handleTimePanelForegroundColor
                   WRITE setHandleTimePanelForegroundColor)

public:
    enum TimeLineControlType : int {
        ControlStop = 1,
        ControlPause = 2,
        ControlPlayBackward = 3,
        ControlPlayForward = 4,
    };
    enum TimeLineSpeed : int {
        SpeedNone = -1,
        SpeedOneEighth = 0,
        SpeedQuarter = 1,
        SpeedHalf = 2,
        SpeedNormal = 3,
        SpeedDouble = 4,
        SpeedFourfold = 5,
        SpeedEightfold = 6,
        SpeedSixteenfold = 7,
    };

    static const int TimeRangeCount = 16;
    // Visible span and tick step in milliseconds, by time-range index.
    static const qint64 TimeRangeMiliseconds[TimeRangeCount];
    static const qint64 TimePrecision[TimeRangeCount];

    explicit TimeLine(QWidget* parent = nullptr);
    ~TimeLine() override;

    void setPlayControlType(TimeLine::TimeLineControlType type);
    TimeLineControlType playControlType() const { return _playControlType; }
    void setPlaySpeed(TimeLine::TimeLineSpeed speed);
    void setTimeLineDataMgr(TimeLineDataMgrBase* dataMgr) { _dataMgr = dataMgr; }
    QDateTime& middleDateTime() { return _middleTime; }

    int pixelPrecision() const;
    void setPixelPrecision(int precision);
    int timeRangeIndex() const { return _scale.rangeIndex(); }
    qint64 xOffset() const { return _xOffset; }

    QDateTime timeLineLeftTime() const;
    QDateTime timeLineRightTime() const;
    QDateTime timeLineLeftHandleTime() const;
    QDateTime timeLineRightHandleTime() const;
    bool isSelectMode() const { return _selectMode; }
    void setTimeLineLeftHandleTime(const QDateTime& dt);
    void setTimeLineRightHandleTime(const QDateTime& dt);

    QColor bkColor() const { return _bkColor; }
    void setBkColor(QColor color) { _bkColor = color; }
    QColor tickMaskColor() const { return _tickMaskColor; }
    void setTickMaskColor(QColor color) { _tickMaskColor = color; }
    QLinearGradient middleLineGradient() const { return _middleLineGradient; }
    void setMiddleLineGradient(QLinearGradient gradient) { _middleLineGradient = gradient; }
    QColor dataGrooveBkColor() const { return _dataGrooveBkColor; }
    void setDataGrooveBkColor(QColor color) { _dataGrooveBkColor = color; }
    QColor semitransparentLayerColor() const { return _semitransparentLayerColor; }
    void setSemitransparentLayerColor(QColor color) { _semitransparentLayerColor = color; }
    QColor handleTimePanelBkColor() const { return _handleTimePanelBkColor; }
    void setHandleTimePanelBkColor(QColor color) { _handleTimePanelBkColor = color; }
    QColor handleTimePanelForegroundColor() const { return _handleTimePanelForegroundColor; }
    void setHandleTimePanelForegroundColor(QColor color) { _handleTimePanelForegroundColor = color; }

public slots:
    void updateTimeRange(int range);
    void setMiddleDateTime(const QDateTime& dt);
    void setSelectMode(bool bSelectMode);

signals:
    void dateTimeChanged(const QDateTime& dt, bool bReset);
    void dragMoved();
    void dragMovingStop();
    void calendarAboutToShow();
    void calendarHaveBeenHidden();

protected slots:
    void onTimerInertia();
    void onTimerTouchBorder();
    void onTimerPlay();
    void onSelectHandleDragMoveStart();
    void onSelectHandleDragMoveEnd();
    void onLeftSelectHandleDragMoving(int dx, int dy);
    void onRightSelectHandleDragMoving(int dx, int dy);
    void onLeftQuickBtnClicked();
    void onRightQuickBtnClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void drawTickMarks(const QRect& rect, QPainter& painter);
    virtual void drawOneTickMark(const int& x, const int& y, const QDateTime& dt, QPainter& painter);
    virtual void drawMiddleDateTime(QPainter& painter);
    virtual void drawRecordData(const QRect& rect, QPainter& painter);
    virtual void drawRecordDataPoint(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode, QPen& pen,
                                     QPainter& painter);
    virtual void drawMask(const QRect& rect, QPainter& painter);
    virtual void drawDraggingTime(QPainter& painter);
    // The processor clock that times a drag for its inertia; tests replace it.
    virtual clock_t processorClock() const;

    // The seconds [begin, end) that column x covers in a pass centred on
    // the second middleSecond; begin is the second the column is asked about.
    struct ColumnSpan {
        unsigned int begin = 0;
        unsigned int end = 0;
    };
    ColumnSpan columnSpan(qint64 middleSecond, int half, int x) const;
    // Whether the column pass must ask for alarms within each column: false
    // when columns are a second wide or no alarm is in view at all (asked
    // for any channel, or for one channel when perChannel is set).
    bool alarmQuestionsNeeded(qint64 middleSecond, int half, const char* channelGuid = nullptr,
                              bool perChannel = false) const;
    // The alarm colour in the upper half of a groove at column x.
    void drawAlarmPoint(int x, int y, QPen& pen, QPainter& painter);

    TimeLineDataMgrBase* timeLineDataMgr() const { return _dataMgr; }
    bool isPlayTimerActive() const;
    qint64 pixelPrecisionMs() const { return _scale.precision(); }
    QLabel* dateLabel() const;
    QLabel* timeLabel() const;
    void updateMiddleLabels();

private:
    void setXOffset(long long x);
    void adjustMiddleDateTime();
    void adjustXOffset();
    void adjustSelection();
    void setPixelPrecision_helper();
    void applyPixelPrecision(qint64 precision);
    void setMiddleDateTime_helper(const QDateTime& dt, bool reset);
    void startInertia();
    void stopInertia();
    bool isDateTimeOutOfSelectedArea(const QDateTime& dt);
    void dropDownCalendar(const QPoint& globalPos);
    void followHandleDrag(TimeLineSelection::Drag drag);
    void layoutMiddleLabels();

    TimeLineScale _scale;
    qint64 _xOffset = 0;
    int _step = 0;
    TimeLineDrag _drag;
    QDateTime _originTime;
    QDateTime _middleTime;
    QTimer* _inertiaTimer = nullptr;
    QTimer* _borderTimer = nullptr;
    QTimer* _playTimer = nullptr;
    TimeLineSpeed _playSpeed = SpeedNormal;
    TimeLineControlType _playControlType = ControlStop;
    std::unique_ptr<TimeLineMiddleLabels> _labels;
    std::unique_ptr<TimeLineCalendar> _calendar;
    std::unique_ptr<TimeLineSelection> _selection;
    bool _selectMode = false;
    QColor _bkColor;
    QColor _tickMaskColor;
    QLinearGradient _middleLineGradient;
    QColor _semitransparentLayerColor;
    QColor _dataGrooveBkColor;
    QColor _handleTimePanelBkColor;
    QColor _handleTimePanelForegroundColor;
    TimeLineDataMgrBase* _dataMgr = nullptr;
    // The points of the groove pass in progress, drawn at its end.
    TimeLinePoints* _points = nullptr;
    // The labels of the tick pass in progress.
    TimeLineTickLabels _tickLabels;
};
