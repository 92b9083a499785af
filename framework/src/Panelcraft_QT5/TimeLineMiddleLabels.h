// The date and the time of a time line's middle line, in two labels that
// flank it at the top, sized for their widest texts in the font they are
// drawn with. The labels are children of the time line, which watches them
// through its event filter; owned by the time line, GUI thread only.
#pragma once

#include <QRect>

class QDateTime;
class QLabel;
class QObject;
class QString;
class QWidget;

class TimeLineMiddleLabels
{
public:
    // The labels are made children of timeLine and report to filter.
    TimeLineMiddleLabels(QWidget* timeLine, QObject* filter);

    QLabel* dateLabel() const { return _date; }
    QLabel* timeLabel() const { return _time; }
    bool isLabel(const QObject* object) const;

    // Sizes the labels and places them two pixels off the middle of a
    // widget `width` wide.
    void layout(int width);
    // The texts' extent, in which no tick label may stand; invalid while
    // the labels are hidden.
    QRect textRect() const;
    void showTime(const QDateTime& dt);
    void setVisible(bool visible);

private:
    static int widthFor(QLabel* label, const QString& widest);

    QLabel* _date = nullptr;
    QLabel* _time = nullptr;
};
