// The buttons of the recorder time line: zoom in and out at the top left,
// the two alignments to the day's start and end and the two row scrolls at
// the right, each shown only while it can do something. The buttons are
// children of the time line, which connects them; owned by the time line,
// GUI thread only.
#pragma once

class QPushButton;
class QWidget;

class NvrTimelineButtons
{
public:
    explicit NvrTimelineButtons(QWidget* timeline);

    QPushButton* zoomIn() const { return _zoomIn; }
    QPushButton* zoomOut() const { return _zoomOut; }
    QPushButton* moveLeft() const { return _moveLeft; }
    QPushButton* moveRight() const { return _moveRight; }
    QPushButton* rowUp() const { return _rowUp; }
    QPushButton* rowDown() const { return _rowDown; }

    // Places the buttons in a time line `width` wide.
    void place(int width);
    // canLeft, canRight: the view can scroll to earlier or later times;
    // canUp, canDown: rows are hidden above or below.
    void showWhere(bool canLeft, bool canRight, bool canUp, bool canDown);

private:
    QPushButton* _zoomIn = nullptr;
    QPushButton* _zoomOut = nullptr;
    QPushButton* _moveLeft = nullptr;
    QPushButton* _moveRight = nullptr;
    QPushButton* _rowUp = nullptr;
    QPushButton* _rowDown = nullptr;
};
