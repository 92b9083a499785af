/*
 * Turns mouse presses on four child widgets into direction and zoom signals. The bar installs
 * itself as event filter on each child, and eventFilter sends a left press to sliderPressed,
 * directionAt or step depending on the widget hit. The slider's value is the one record of the
 * current level: presses change it and emit zoomChanged, while setZoom changes it without
 * emitting, so an owner can report a level back without starting a loop.
 */
#include "CompassBar.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>

namespace emap_page {

namespace {

struct Arrow {
    // Offsets in pixels. On the 86 x 86 compass the centre is (42, 42), so the right arrow covers
    // x 42 to 67 and y 34 to 49.
    int x0, x1, y0, y1; // relative to the centre, edges included
    int direction;
};

// Tested in this order: the centre itself lies in the right and the down
// arrow, and counts as right.
constexpr Arrow kArrows[] = {
    {-26, -1, -8, 7, 2},
    {-8, 7, -26, -1, 3},
    {0, 25, -8, 7, 0},
    {-8, 7, 0, 25, 1},
};

// A flat button showing its skin picture at its own size.
void paintWith(QPushButton* button, const char* file)
{
    // The icon takes the button's current size, so the button must have its fixed size before this
    // is called.
    button->setFlat(true);
    button->setIcon(yqSkinMgr()->getIcon(QStringLiteral("EMap"), QString::fromLatin1(file), QSize(), -1, -1));
    button->setIconSize(button->size());
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:0px;}"));
}

template <typename W>
W* child(QWidget* parent, const char* name, int width, int height)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFixedSize(width, height);
    // Without tracking, move events would arrive only while a button is held, and the filter could
    // not set the hand cursor on hover.
    widget->setMouseTracking(true);
    return widget;
}

} // namespace

CompassBar::CompassBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compassBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_compass = child<QPushButton>(this, "compass", 86, 86);
    m_zoomIn = child<QPushButton>(this, "zoominBtn", 35, 27);
    m_slider = child<QSlider>(this, "slider", 35, 110);
    m_slider->setOrientation(Qt::Vertical);
    m_slider->setRange(0, 10);
    m_slider->setSingleStep(1);
    m_slider->setValue(1);
    m_zoomOut = child<QPushButton>(this, "zoomoutBtn", 35, 27);
    paintWith(m_compass, "compass.png");
    paintWith(m_zoomIn, "zoom-in.png");
    paintWith(m_zoomOut, "zoom-out.png");
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_compass, 0, 0, Qt::AlignHCenter);
    layout->addWidget(m_zoomIn, 1, 0, Qt::AlignHCenter);
    layout->addWidget(m_slider, 2, 0, Qt::AlignHCenter);
    layout->addWidget(m_zoomOut, 3, 0, Qt::AlignHCenter);
    // The expanding row below the controls takes any spare height, which keeps them packed
    // together at the top.
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding), 4, 0);
    for (QWidget* widget : {static_cast<QWidget*>(m_compass), static_cast<QWidget*>(m_zoomIn),
                            static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_zoomOut)})
        widget->installEventFilter(this);
}

CompassBar::~CompassBar() = default;

void CompassBar::setZoom(int value)
{
    if (m_slider->value() != value)
        m_slider->setValue(value);
}

// Regions overlap near the centre and the first match in kArrows wins. For 86 x 86, (41, 41) lies
// in both the left and the up arrow and gives 2; (42, 42) gives 0; the corner (0, 0) gives -1.
int CompassBar::directionAt(int x, int y, int w, int h)
{
    const int cx = (w - 1) / 2;
    const int cy = (h - 1) / 2;
    for (const Arrow& arrow : kArrows) {
        if (x >= cx + arrow.x0 && x <= cx + arrow.x1 && y >= cy + arrow.y0 && y <= cy + arrow.y1)
            return arrow.direction;
    }
    return -1;
}

// The top of the slider is the highest level and fractions are cut: with height 110 and range 10,
// y 0 gives 10, y 1 gives 9, y 55 gives 5 and y 109 gives 0. The formula leaves out the minimum,
// so it relies on the range starting at 0. A press on the current level emits nothing.
bool CompassBar::sliderPressed(int y)
{
    const int range = m_slider->maximum() - m_slider->minimum();
    const int value = static_cast<int>(range - (static_cast<double>(y) / m_slider->height()) * range);
    if (value != m_slider->value()) {
        m_slider->setValue(value);
        emit zoomChanged(value);
    }
    // True keeps the press from the slider, whose own handling would otherwise move the handle or
    // begin a drag.
    return true;
}

// A step past either end is dropped without a signal: at 10, a step of 1 gives 11 and returns.
void CompassBar::step(int by)
{
    const int value = m_slider->value() + by;
    if (value < m_slider->minimum() || value > m_slider->maximum())
        return;
    m_slider->setValue(value);
    emit zoomChanged(value);
}

bool CompassBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        // Swallowed here, so the slider does not change its value on a wheel turn.
        return true;
    case QEvent::MouseMove:
        setCursor(Qt::PointingHandCursor);
        return false;
    case QEvent::MouseButtonPress:
        break;
    default:
        return false;
    }
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    // The position is relative to the watched child, not to the bar, which is what directionAt and
    // sliderPressed expect.
    const QPoint at = press->localPos().toPoint();
    if (watched == m_slider)
        return sliderPressed(at.y());
    if (watched == m_compass) {
        const int direction = directionAt(at.x(), at.y(), m_compass->width(), m_compass->height());
        if (direction >= 0)
            emit directionChanged(direction);
    } else if (watched == m_zoomIn) {
        step(1);
    } else if (watched == m_zoomOut) {
        step(-1);
    }
    // Presses on the buttons go on to them, so they still react as normal buttons.
    return false;
}

} // namespace emap_page
