/*
 * Keeps a day's periods as child blocks and converts between their times and pixel positions.
 * Times lead and pixels follow: getPosToTime() snaps a pixel to the grid, getTimeToPos() maps the
 * time back, and place() lays a block out from the times it holds. A mouse drag and setSchedule()
 * both end in addBlock(), which wires the block's signals to slots here. Those slots find their
 * block through sender(), so they must be reached by a signal.
 */
#include "CScale.h"

#include "CLabel.h"
#include "WeekScheduleText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace {

// The day runs from x = 20 to x = width - 20; blocks lie from y = 25 to
// height - 5.
const int kMargin = 20;
const int kTop = 25;
const int kBottom = 5;
// Below this the day has no width to map times on.
const int kMinimumWidth = 160;
const int kMinimumHeight = 40;

QPen scalePen(qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(Qt::white);
    pen.setWidthF(width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

} // namespace

CScale::CScale(int day, QWidget* parent) : QWidget(parent), m_day(day)
{
    setContentsMargins(0, 0, 0, 0);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

CScale::~CScale() = default;

QString CScale::getSchedule() const
{
    QVector<WeekBlock> blocks;
    for (const CLabel* label : m_labels)
        blocks.append({label->startTime(), label->endTime()});
    return WeekScheduleText::writeDay(m_day, blocks);
}

QString CScale::getSchedule(const QString& start, const QString& end) const
{
    return WeekScheduleText::period(m_day, start, end);
}

void CScale::setSchedule(const QString& period)
{
    int a = 0;
    int b = 0;
    QString start;
    QString end;
    if (!WeekScheduleText::readPart(period, &a, &b) || !WeekScheduleText::periodTimes(a, b, &start, &end))
        return;
    // A child added to a parent already on screen stays hidden until shown.
    addBlock(start, end)->show();
}

void CScale::clearInfo()
{
    // qDeleteAll() leaves the dead pointers in the list, so it must be cleared as well.
    qDeleteAll(m_labels);
    m_labels.clear();
}

int CScale::getTimeToPos(const QString& time) const
{
    const float minutes = static_cast<float>(WeekScheduleText::minutesOf(time));
    return static_cast<int>(static_cast<float>(width() - 2 * kMargin) * (minutes / 1440.0f) + kMargin);
}

QString CScale::getPosToTime(int x) const
{
    x = std::max(kMargin, std::min(x, width() - kMargin));
    const float h = (static_cast<float>(x - kMargin) / static_cast<float>(width() - 2 * kMargin)) * 1440.0f / 60.0f;
    int hours = static_cast<int>(h);
    int minutes = static_cast<int>((h - static_cast<float>(hours)) * 60.0f);
    // Rounds to the nearest five minutes by the last digit: 1 and 2 fall to 0, 3 to 7 go to 5, 8
    // and 9 rise to 10. At width 1000, x = 59 is minute 58.5, cut to 58 and raised to 60, which
    // the carry below turns into 01:00.
    const int r = minutes % 10;
    if (r == 1 || r == 2)
        minutes -= r;
    else if (r == 3 || r == 4 || r == 6 || r == 7)
        minutes += 5 - r;
    else if (r == 8 || r == 9)
        minutes += 10 - r;
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    return WeekScheduleText::timeOf(hours * 60 + minutes);
}

void CScale::delLabel()
{
    auto* label = qobject_cast<CLabel*>(sender());
    if (!m_labels.contains(label))
        return;
    m_labels.removeOne(label);
    // The menu whose action asked for this is still running in the block.
    label->deleteLater();
}

void CScale::moveLabel(int Px)
{
    auto* label = qobject_cast<CLabel*>(sender());
    if (!m_labels.contains(label))
        return;
    const QString start = getPosToTime(Px);
    // place() ends a block one pixel before its end time, so left plus width lands on the end
    // itself.
    const QString end = getPosToTime(Px + label->width());
    label->setTips(start, end);
    label->setSnappedLeft(getTimeToPos(start));
}

void CScale::onRect()
{
    auto* moved = qobject_cast<CLabel*>(sender());
    if (!m_labels.contains(moved))
        return;
    for (int i = 0; i < m_labels.size();) {
        CLabel* other = m_labels.at(i);
        if (other == moved || !other->geometry().intersects(moved->geometry())) {
            ++i;
            continue;
        }
        const QRect own = moved->geometry();
        const QRect both = own.united(other->geometry());
        // Each outer edge keeps the time of the block it came from, so no time is read back from
        // pixels: 08:00-10:00 moved over 09:00-12:00 becomes 08:00-12:00, the end taken from the
        // other.
        const QString start = own.left() == both.left() ? moved->startTime() : other->startTime();
        const QString end = own.right() == both.right() ? moved->endTime() : other->endTime();
        moved->setGeometry(both);
        moved->setTips(start, end);
        m_labels.removeAt(i);
        // Only the moved block is the sender, so the absorbed one can be deleted at once.
        delete other;
    }
}

void CScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const float step = static_cast<float>(w - 2 * kMargin) / 24.0f;
    const int mid = static_cast<int>((h - kTop) * 0.5 + 20);
    // At the minimum height of 40, mid is 27 and the ticks would reach 37; the limit stops them at
    // 35 with the hour lines.
    const int tickEnd = std::min(mid + 10, h - kBottom);
    const QPen textPen = scalePen(2.0, Qt::RoundCap, Qt::RoundJoin);
    const QPen linePen = scalePen(1.5, Qt::SquareCap, Qt::BevelJoin);
    for (int i = 0; i <= 24; ++i) {
        if (i % 2 == 0) {
            painter.setPen(textPen);
            painter.drawText(static_cast<int>(i * step + 5), 20, QStringLiteral("%1:00").arg(i, 2, 10, QLatin1Char('0')));
        }
        painter.setPen(linePen);
        const int x = static_cast<int>(i * step + kMargin);
        painter.drawLine(x, kTop, x, h - kBottom);
        if (i == 24)
            continue;
        // The quarter ticks lie between this hour's line and the next, so
        // they sit past the left margin like the hour lines.
        for (float quarter : {0.25f, 0.5f, 0.75f}) {
            const int tx = static_cast<int>(i * step + step * quarter + kMargin);
            painter.drawLine(tx, mid, tx, tickEnd);
        }
    }
    if (m_hasBand)
        painter.fillRect(m_band.normalized(), QColor(255, 0, 255, 50));
}

void CScale::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    const QPoint point = event->localPos().toPoint();
    if (!inDrawingArea(point)) {
        m_drawing = false;
        return;
    }
    m_drawing = true;
    m_drawStart = getPosToTime(point.x());
    const int x = getTimeToPos(m_drawStart);
    m_band = QRect(QPoint(x, kTop), QPoint(x, height() - 6));
    m_hasBand = true;
    QToolTip::showText(event->globalPos(), m_drawStart, this);
}

void CScale::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton || !m_drawing)
        return;
    const QString time = getPosToTime(event->pos().x());
    const int p = getTimeToPos(time);
    m_band.setRight(std::max(kMargin - 1, std::min(p - 1, width() - kMargin - 1)));
    QToolTip::showText(event->globalPos(), time, this);
    update();
}

void CScale::mouseReleaseEvent(QMouseEvent* event)
{
    // On release buttons() no longer holds the released button, so button() is checked.
    if (event->button() != Qt::LeftButton || !m_drawing)
        return;
    m_drawing = false;
    m_drawEnd = getPosToTime(event->pos().x());
    const int from = WeekScheduleText::minutesOf(m_drawStart);
    const int to = WeekScheduleText::minutesOf(m_drawEnd);
    // Both times lie on the grid, so a click or tiny drag gives 0 and adds no block; the shortest
    // period is five minutes. A drag from 10:00 back to 08:00 is swapped to 08:00-10:00.
    if (std::abs(to - from) >= 5) {
        CLabel* label = from < to ? addBlock(m_drawStart, m_drawEnd) : addBlock(m_drawEnd, m_drawStart);
        label->show();
        // Emitted from the block rather than called directly, so that sender() in onRect() is the
        // new block, which then absorbs those it overlaps.
        emit label->onRect();
    }
    m_hasBand = false;
    update();
}

void CScale::resizeEvent(QResizeEvent*)
{
    for (CLabel* label : m_labels)
        place(label);
}

CLabel* CScale::addBlock(const QString& start, const QString& end)
{
    auto* label = new CLabel(this);
    connect(label, &CLabel::delSelf, this, &CScale::delLabel);
    connect(label, &CLabel::moveLabel, this, &CScale::moveLabel);
    connect(label, &CLabel::onRect, this, &CScale::onRect);
    // The times must be set first, since place() reads them from the block.
    label->setTips(start, end);
    place(label);
    m_labels.append(label);
    return label;
}

void CScale::place(CLabel* label) const
{
    // The right edge stops a pixel short, so periods that only touch, such as 08:00-10:00 and
    // 10:00-12:00, don't intersect and stay separate in onRect().
    label->setGeometry(QRect(QPoint(getTimeToPos(label->startTime()), kTop),
                             QPoint(getTimeToPos(label->endTime()) - 1, height() - kBottom)));
}

bool CScale::inDrawingArea(const QPoint& point) const
{
    return point.x() >= kMargin && point.x() <= width() - kMargin - 1 && point.y() >= kTop && point.y() <= height() - 6;
}
