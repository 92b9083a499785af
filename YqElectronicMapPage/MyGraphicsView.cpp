/*
 * Zooms and pans a graphics scene with wheel and mouse. setZoom is the one place that changes
 * level and scale together. A press stores its point and a release clears it; moves in between
 * pass their distance from that point to setScrolling, which shifts the hidden scroll bars.
 */
#include "MyGraphicsView.h"

#include <QGraphicsItem>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace emap_page {

namespace {

constexpr double kMinScale = 0.8;
constexpr double kMaxScale = 7.45;

} // namespace

MyGraphicsView::MyGraphicsView(QWidget* parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("myGraphicsView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The picture is drawn once per view port and map; a drag moves it.
    setCacheMode(QGraphicsView::CacheBackground);
}

MyGraphicsView::~MyGraphicsView() = default;

// Level 2 gives 1.5625 and level 8 about 5.96. Level 9 would be 7.4506 and level 10 about 9.31, so
// both end at 7.45.
double MyGraphicsView::scaleOfLevel(int level)
{
    double factor = 1.0;
    if (level <= 0)
        factor = kMinScale;
    else if (level >= 2)
        factor = std::pow(1.25, level);
    return std::clamp(factor, kMinScale, kMaxScale);
}

void MyGraphicsView::setZoom(int level)
{
    level = std::clamp(level, m_minZoom, m_maxZoom);
    if (level == m_zoom)
        return;
    // Stored before the signal, so a listener reading zoom() gets the new level, while
    // scaleFactor() still returns the old scale.
    m_zoom = level;
    emit zoomChanged(level);
    const double factor = scaleOfLevel(level);
    // Going from level 9 to 10 stops here: the level changed, the scale did not.
    if (factor == m_scale)
        return;
    m_scale = factor;
    // Replaces the transform instead of multiplying it, so rounding errors do not add up over many
    // steps.
    setTransform(QTransform::fromScale(factor, factor));
    emit scaleChanged(factor);
}

void MyGraphicsView::setScrolling(int dx, int dy)
{
    if (m_scale <= 1.0)
        return;
    // The sum is cut to a whole number: from 100, a dx of 25 gives 102.
    if (dx != 0)
        horizontalScrollBar()->setValue(static_cast<int>(horizontalScrollBar()->value() + dx * 0.1));
    if (dy != 0)
        verticalScrollBar()->setValue(static_cast<int>(verticalScrollBar()->value() + dy * 0.1));
}

void MyGraphicsView::mousePressEvent(QMouseEvent* event)
{
    m_lastPos = event->localPos().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void MyGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastPos = QPoint(0, 0);
    viewport()->setCursor(Qt::ArrowCursor);
    QGraphicsView::mouseReleaseEvent(event);
}

void MyGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastPos.isNull()) {
        const QPoint at = event->localPos().toPoint();
        QGraphicsItem* item = scene() != nullptr ? scene()->itemAt(mapToScene(at), QTransform()) : nullptr;
        // Over an item the base class may be dragging it, so the ground must not scroll at the
        // same time.
        if (item != nullptr) {
            viewport()->setCursor(Qt::OpenHandCursor);
        } else {
            viewport()->setCursor(Qt::SizeAllCursor);
            setScrolling(m_lastPos.x() - at.x(), m_lastPos.y() - at.y());
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void MyGraphicsView::wheelEvent(QWheelEvent* event)
{
    setZoom(m_zoom + (event->angleDelta().y() > 0 ? 1 : -1));
    centerOn(sceneRect().center());
    event->accept();
}

void MyGraphicsView::resizeEvent(QResizeEvent* event)
{
    centerOn(sceneRect().center());
    QGraphicsView::resizeEvent(event);
}

} // namespace emap_page
