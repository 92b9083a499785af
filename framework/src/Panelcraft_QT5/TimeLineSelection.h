// The selection of a time line: its two handles, placed on the columns of
// their times, and the two quick buttons that stand in for a handle scrolled
// out of view. The widgets are children of the time line, which connects
// their signals and decides when the selection is shown; owned by the time
// line, GUI thread only.
#pragma once

#include <QDateTime>
#include <QRect>

class QColor;
class QPainter;
class QPushButton;
class QWidget;
class TimeSelectHandle;

class TimeLineSelection
{
public:
    // What a handle drag step did.
    enum class Drag {
        Moved,          // the handle moved and its time with it
        Held,           // it would have crossed the other handle
        ScrollEarlier,  // it touches the left border: the view must scroll
        ScrollLater,    // it touches the right border
    };

    explicit TimeLineSelection(QWidget* timeLine);

    TimeSelectHandle* leftHandle() const { return _left; }
    TimeSelectHandle* rightHandle() const { return _right; }
    QPushButton* leftButton() const { return _leftButton; }
    QPushButton* rightButton() const { return _rightButton; }

    // A new selection in a widget of geometry g: from the middle time to
    // 120 pixels right of it.
    void start(const QRect& g, const QDateTime& middle, qint64 precision);
    void hide();
    // Puts the handles on the columns of their times and shows the quick
    // button of each handle outside a widget `width` wide.
    void place(int width, const QDateTime& middle, qint64 precision);
    // Whether dt lies outside the selected range.
    bool excludes(const QDateTime& dt) const;

    Drag dragLeft(int dx, int dy, qint64 precision);
    Drag dragRight(int dx, int dy, qint64 precision, int width);

    // Shades the recording area rect outside the selection.
    void paintMask(const QRect& rect, QPainter& painter, const QColor& shade) const;

private:
    void placeHandles(int width, const QDateTime& middle, qint64 precision);
    void placeButtons(int width);

    TimeSelectHandle* _left = nullptr;
    TimeSelectHandle* _right = nullptr;
    QPushButton* _leftButton = nullptr;
    QPushButton* _rightButton = nullptr;
};
