// The recorder page's time line: one day of recordings, one row per play
// window of the page's view, four window rows at a time under a pointer
// row and a tick row. Six scales from the whole day to one hour across the
// width, dragging with inertia, row scrolling, a click that selects a window
// and seeks it, and two handles that mark a time range for export. Colours
// come from the style sheet through the colour properties. GUI thread only.
#pragma once

#include "NvrTimelineSelection.h"
#include "YqNvrPlayPageGlobal.h"

#include <IClientUiElement.h>
#include <RecordMgr.h>
#include <TimeLineDrag.h>

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <ctime>
#include <memory>
#include <vector>

class NvrTimelineButtons;
class PlayView;
class QTimer;
class RowDrawer;

class YQNVRPLAYPAGE_EXPORT NvrTimeline : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)
    Q_PROPERTY(QColor bkColor READ bkColor WRITE setBkColor)
    Q_PROPERTY(QColor tickMaskColor READ tickMaskColor WRITE setTickMaskColor)
    Q_PROPERTY(QColor headerBkColor READ headerBkColor WRITE setHeaderBkColor)
    Q_PROPERTY(QColor headerTextColor READ headerTextColor WRITE setHeaderTextColor)
    Q_PROPERTY(QColor pointedTimeColor READ pointedTimeColor WRITE setPointedTimeColor)
    Q_PROPERTY(QColor dataGrooveBkColor READ dataGrooveBkColor WRITE setDataGrooveBkColor)
    Q_PROPERTY(QColor semitransparentLayerColor READ semitransparentLayerColor WRITE setSemitransparentLayerColor)
    Q_PROPERTY(QColor handleTimePanelBkColor READ handleTimePanelBkColor WRITE setHandleTimePanelBkColor)
    Q_PROPERTY(QColor handleTimePanelForegroundColor READ handleTimePanelForegroundColor WRITE
                   setHandleTimePanelForegroundColor)

public:
    enum MinTickMarksType {
        Hours2 = 0,
        Hour1 = 1,
        Minutes30 = 2,
        Minutes15 = 3,
        Minutes10 = 4,
        Minutes5 = 5,
    };
    static constexpr int kMinTickMarksMSec[6] = {7200000, 3600000, 1800000, 900000, 600000, 300000};
    static constexpr int kHeight = 132;
    // The day runs from x = kDataLeft to the width less kButtonColumn.
    static constexpr int kDataLeft = 90;
    static constexpr int kButtonColumn = 30;

    explicit NvrTimeline(QWidget* parent = nullptr);
    ~NvrTimeline() override;

    // view is the page's PlayView.
    void init(YQ::TabType tab, YQ::StateType state, void* view) override;
    void unInit(void* context) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;

    void setRecordMgr(RecordMgr* records);
    void setDateTime(const QDateTime& dt);
    void setMinTickMarksType(MinTickMarksType type);
    void setXOffset(int offset);
    void setWndCount(int count);
    void setSyncControl(bool on);
    void setTimeSelectMode(bool on);

    QRect dataGrooveRect() const;
    QDateTime dateTimeAtPos(int x) const;
    // Seconds since 1970 at the left and the right end of the day's area.
    unsigned int leftDateTime() const;
    unsigned int rightDateTime() const;
    QDateTime timeLineLeftHandleTime() const;
    QDateTime timeLineRightHandleTime() const;
    bool isMousePosValid() const;

    // What the row painters read.
    PlayView* playView() const;
    RecordMgr* recordMgr() const { return _recordMgr; }
    QPoint mousePos() const { return _mousePos; }
    bool isMousePressed() const { return _drag.isPressed(); }
    bool isTimeSelectMode() const { return _timeSelectMode; }
    bool syncControl() const { return _syncControl; }
    int pointedRowIndex() const { return _pointedRowIndex; }
    int firstRowIndex() const { return _firstRowIndex; }
    int selectedWndIndex() const { return _selectedWndIndex; }
    int wndCount() const { return _wndCount; }
    int pixelPrecision() const { return _pixelPrecision; }
    int xOffset() const { return _xOffset; }
    int maxXOffset() const { return _maxXOffset; }
    MinTickMarksType minTickMarksType() const { return _minTickMarksType; }
    QDateTime leftEdgeDateTime() const { return _leftEdgeDateTime; }
    QDateTime dayStart() const { return _dayStart; }
    const QPixmap& playingPositionPixmap() const { return _playingPositionPixmap; }
    const QPixmap& selectFlagPixmap() const { return _selectFlagPixmap; }
    // The font of the painted times.
    static QFont textFont();

    QColor bkColor() const { return _bkColor; }
    void setBkColor(QColor c) { _bkColor = c; }
    QColor tickMaskColor() const { return _tickMaskColor; }
    void setTickMaskColor(QColor c) { _tickMaskColor = c; }
    QColor headerBkColor() const { return _headerBkColor; }
    void setHeaderBkColor(QColor c) { _headerBkColor = c; }
    QColor headerTextColor() const { return _headerTextColor; }
    void setHeaderTextColor(QColor c) { _headerTextColor = c; }
    QColor pointedTimeColor() const { return _pointedTimeColor; }
    void setPointedTimeColor(QColor c) { _pointedTimeColor = c; }
    QColor dataGrooveBkColor() const { return _dataGrooveBkColor; }
    void setDataGrooveBkColor(QColor c) { _dataGrooveBkColor = c; }
    QColor semitransparentLayerColor() const { return _semitransparentLayerColor; }
    void setSemitransparentLayerColor(QColor c) { _semitransparentLayerColor = c; }
    QColor handleTimePanelBkColor() const { return _handleTimePanelBkColor; }
    void setHandleTimePanelBkColor(QColor c) { _handleTimePanelBkColor = c; }
    QColor handleTimePanelForegroundColor() const { return _handleTimePanelForegroundColor; }
    void setHandleTimePanelForegroundColor(QColor c) { _handleTimePanelForegroundColor = c; }

signals:
    void selectedWndIndexChanged(int index);

public slots:
    void setSelectedWndIndex(int index);

private slots:
    void onZoomInBtnClicked();
    void onZoomOutBtnClicked();
    void onMoveLeftBtnClicked();
    void onMoveRightBtnClicked();
    void onRowUpBtnClicked();
    void onRowDownBtnClicked();
    void onTimerPlay();
    void onRecordDataChangeded(const QDateTime* st = nullptr, const QDateTime* et = nullptr);
    void onTimerInertia();
    void onTimerTouchBorder();
    void onSelectHandleDragMoveStart();
    void onSelectHandleDragMoveEnd();
    void onLeftSelectHandleDragMoving(int dx, int dy);
    void onRightSelectHandleDragMoving(int dx, int dy);

protected:
    virtual void drawMask(const QRect& rect, QPainter& painter);
    virtual void drawDraggingTime(QPainter& painter);
    // The processor clock that times a drag for its inertia; tests replace it.
    virtual clock_t processorClock() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createRowDrawer();
    void deleteRowDrawer();
    void createBtns();
    void adjustRowDrawerPos();
    void adjustBtns();
    void adjustPixelPrecision();
    void adjustXOffset();
    void adjustSelectHandle();
    void updateBtnsVisiblity();
    void click(const QPoint& pos);
    void startInertia(int speed);
    void stopInertia();
    void followHandleDrag(NvrTimelineSelection::Drag drag);

    std::unique_ptr<NvrTimelineButtons> _buttons;
    std::unique_ptr<NvrTimelineSelection> _selection;
    // Guarded: the view and its manager may go before the time line.
    QPointer<QObject> _view;
    QPointer<RecordMgr> _recordMgr;
    QTimer* _timerPlay = nullptr;
    std::vector<RowDrawer*> _rowDrawers;
    int _firstRowIndex = 0;
    int _selectedWndIndex = -1;
    int _wndCount = 4;
    int _maxXOffset = 0;
    int _xOffset = 0;
    QPoint _mousePos;
    // The drag of the scale with the mouse and its coasting.
    TimeLineDrag _drag;
    int _scrollStep = 0;
    QTimer* _timerInertia = nullptr;
    QTimer* _timerTouchBorder = nullptr;
    bool _timeSelectMode = false;
    int _pointedRowIndex = -1;
    int _pixelPrecision = 1;
    bool _syncControl = false;
    QDateTime _dayStart;
    QDateTime _dayEnd;
    QDateTime _leftEdgeDateTime;
    MinTickMarksType _minTickMarksType = Hours2;
    QPixmap _playingPositionPixmap;
    QPixmap _selectFlagPixmap;
    QColor _bkColor;
    QColor _tickMaskColor;
    QColor _headerBkColor;
    QColor _headerTextColor;
    QColor _pointedTimeColor;
    QColor _dataGrooveBkColor;
    QColor _semitransparentLayerColor;
    QColor _handleTimePanelBkColor;
    QColor _handleTimePanelForegroundColor;
};
