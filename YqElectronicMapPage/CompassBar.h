// The compass floating over the picture map: four arrow regions on the
// compass button, a zoom-in button, a zoom slider (0 to 10) and a zoom-out
// button. Its event filter reads presses on them: an arrow emits its
// direction (0 right, 1 down, 2 left, 3 up), a press on the slider jumps to
// the level under it, the buttons step the level. The wheel does nothing
// over it.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QWidget>

class QPushButton;
class QSlider;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT CompassBar : public QWidget
{
    Q_OBJECT

public:
    explicit CompassBar(QWidget* parent = nullptr);
    ~CompassBar() override;

    // Moves the slider without a signal.
    void setZoom(int value);
    // The direction of a press at (x, y) of a w x h compass button; -1 in
    // no arrow.
    static int directionAt(int x, int y, int w, int h);

    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* compass() const { return m_compass; }
    QPushButton* zoomInButton() const { return m_zoomIn; }
    QSlider* slider() const { return m_slider; }
    QPushButton* zoomOutButton() const { return m_zoomOut; }

signals:
    void directionChanged(int direction);
    void zoomChanged(int level);

private:
    bool sliderPressed(int y);
    void step(int by);

    QPushButton* m_compass = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_zoomOut = nullptr;
};

} // namespace emap_page
