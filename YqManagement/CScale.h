// One day of a week schedule on a 24-hour scale: periods are drawn by a
// left-button drag along the scale, moved by dragging their blocks and
// deleted from a block's menu; overlapping blocks melt into one. Every time
// lies on the five-minute grid of the week schedule text.
#pragma once

#include "YqManagementGlobal.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class CLabel;

class YQMANAGEMENT_EXPORT CScale : public QWidget
{
    Q_OBJECT

public:
    CScale(int day, QWidget* parent);
    ~CScale() override;

    int day() const { return m_day; }
    // The day's periods in block order.
    QString getSchedule() const;
    // "s,e" of two times on this day.
    QString getSchedule(const QString& start, const QString& end) const;
    // One period "a,b" (slots) as a block, not merged with others.
    void setSchedule(const QString& period);
    void clearInfo();

    int getTimeToPos(const QString& time) const;
    QString getPosToTime(int x) const;

    const QList<CLabel*>& blocks() const { return m_labels; }

public slots:
    void delLabel();
    void moveLabel(int Px);
    void onRect();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CLabel* addBlock(const QString& start, const QString& end);
    void place(CLabel* label) const;
    bool inDrawingArea(const QPoint& point) const;

    const int m_day;
    QList<CLabel*> m_labels;
    bool m_drawing = false;
    bool m_hasBand = false;
    QRect m_band;
    QString m_drawStart;
    QString m_drawEnd;
};
