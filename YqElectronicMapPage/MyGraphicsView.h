// The graphics view of the picture map: zoom levels 0 to 10, each a pure
// scaling of the view (0.8, 1.0, then 1.25 to the power of the level, at
// most 7.45); the wheel steps one level and re-centres; a drag on empty
// ground scrolls by a tenth of the distance from the press on every move.
// Scroll bars stay off; scrolling sets their values.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QGraphicsView>
#include <QPoint>

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT MyGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MyGraphicsView(QWidget* parent = nullptr);
    ~MyGraphicsView() override;

    static double scaleOfLevel(int level);

    // Bounded to 0..10; nothing for the level shown.
    void setZoom(int level);
    // Only while magnified beyond 1.0.
    void setScrolling(int dx, int dy);

    int zoom() const { return m_zoom; }
    double scaleFactor() const { return m_scale; }

signals:
    void zoomChanged(int level);
    void scaleChanged(double factor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_scale = 1.0;
    // (0,0) while no button is held.
    QPoint m_lastPos;
    int m_minZoom = 0;
    int m_maxZoom = 10;
    int m_zoom = 1;
};

} // namespace emap_page
