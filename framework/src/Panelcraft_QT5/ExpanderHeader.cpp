/*
 * Lays out an icon, a title and an arrow in a bar of fixed height and paints one of four gradients
 * behind them. The gradient is picked at paint time from the header state and the hover flag, so a
 * change to either is stored and followed by a repaint request. A left press goes out as
 * clicked(); the header does not turn its own arrow but waits for updateDirection().
 */
#include "ExpanderHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// The gradient runs from y 0 to y 30, the fixed height of the header, so a stop at 0.5 falls on y
// 15. Change both heights together, or the colours no longer span the bar.
QLinearGradient verticalGradient(std::initializer_list<QGradientStop> stops)
{
    QLinearGradient gradient(0, 0, 0, 30);
    for (const QGradientStop& stop : stops)
        gradient.setColorAt(stop.first, stop.second);
    return gradient;
}
}  // namespace

ExpanderHeader::ExpanderHeader(QString iconName, QString title, QWidget* parent)
    : QFrame(parent)
{
    _iconLabel = new QLabel(this);
    _iconLabel->setObjectName("expanderHeaderIcon");
    _iconLabel->setFixedSize(30, 24);
    _iconLabel->setPixmap(QPixmap(":/Resources/" + iconName));
    _titleLabel = new QLabel(title, this);
    _indicator = new IndicatorLabel(IndicatorLabel::IndicatorDown, this);
    _indicator->setObjectName("expanderHeaderIndicator");

    _normal = verticalGradient({{0, QColor(28, 34, 39)},
                                {0.35, QColor(21, 26, 29)},
                                {0.75, QColor(11, 14, 16)},
                                {1, QColor(1, 2, 2)}});
    _normalHovered = verticalGradient({{0, QColor(66, 70, 74)}, {0.5, QColor(49, 51, 54)}, {1, QColor(30, 30, 31)}});
    _setting = verticalGradient({{0, QColor(255, 198, 86)}, {0.5, QColor(255, 184, 72)}, {1, QColor(255, 174, 64)}});
    _settingHovered = verticalGradient({{0, QColor(255, 212, 81)},
                                        {0.35, QColor(255, 205, 76)},
                                        {0.75, QColor(255, 200, 72)},
                                        {1, QColor(255, 190, 64)}});

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(_iconLabel);
    layout->addWidget(_titleLabel);
    // The stretch takes the spare width, which keeps icon and title at the left and the indicator
    // at the right.
    layout->addStretch(1);
    layout->addWidget(_indicator);
    setFixedHeight(30);
}

void ExpanderHeader::updateDirection(IndicatorLabel::IndicatorDirection direction)
{
    _indicator->updateDirection(direction);
}

void ExpanderHeader::setState(ExpanderHeader::HeaderState state)
{
    if (state == _state)
        return;
    _state = state;
    update();
}

void ExpanderHeader::mousePressEvent(QMouseEvent* event)
{
    // Fires on the press, without waiting for the release; other buttons do nothing.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void ExpanderHeader::enterEvent(QEvent*)
{
    if (_hovered)
        return;
    _hovered = true;
    update();
}

void ExpanderHeader::leaveEvent(QEvent*)
{
    if (!_hovered)
        return;
    _hovered = false;
    update();
}

void ExpanderHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QLinearGradient* brush = nullptr;
    if (_state == HeaderSetting)
        brush = _hovered ? &_settingHovered : &_setting;
    else
        brush = _hovered ? &_normalHovered : &_normal;
    painter.setBrush(*brush);
    painter.drawRect(0, 0, width(), height());
    // Set after the rectangle is drawn, so this colour applies to the top line and not to the
    // rectangle's outline.
    painter.setPen(QColor(84, 92, 95));
    painter.drawLine(0, 0, width(), 0);
}
