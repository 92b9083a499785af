/*
 * Lays out two push buttons around a title and turns their Qt signals into a single signal of its
 * own. The constructor connects the pressed and released signals of each button to a slot, and
 * each slot emits zoomButtonClicked with a fixed pair, such as (1, 0) for a press on the right
 * button. With autoMask set, each resize cuts the widget's shape to the ellipses of the two
 * buttons, so the title and the space between them neither show nor take clicks.
 */
#include "ZoomButton.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>

ZoomButton::ZoomButton(const QString& title, bool autoMask, const QString& zoomInImage,
                       const QString& zoomOutImage, QWidget* parent)
    : QWidget(parent)
    , _autoMask(autoMask)
{
    _titleLabel = new QLabel(title, this);
    _zoomInBtn = makeButton("+", zoomInImage, tr("Zoom in"));
    _zoomOutBtn = makeButton("-", zoomOutImage, tr("Zoom out"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(_zoomInBtn);
    layout->addStretch();
    layout->addWidget(_titleLabel);
    layout->addStretch();
    layout->addWidget(_zoomOutBtn);

    connect(_zoomInBtn, &QPushButton::pressed, this, &ZoomButton::onZoomInBtnPressed);
    connect(_zoomInBtn, &QPushButton::released, this, &ZoomButton::onZoomInBtnReleased);
    connect(_zoomOutBtn, &QPushButton::pressed, this, &ZoomButton::onZoomOutBtnPressed);
    connect(_zoomOutBtn, &QPushButton::released, this, &ZoomButton::onZoomOutBtnReleased);

    // The radius of 9 is half the 18 px side that makeButton gives a button, which turns the
    // square into a circle.
    setStyleSheet("QPushButton{border-radius:9;background-color:rgb(90,90,90);color:rgb(141,141,141);"
                  "font-size:18px;font-weight:bold;} "
                  "QPushButton:hover{background-color:rgb(177,180,193);color:rgb(240,240,240);} "
                  "QLabel{color:white;font-size:18px;font-weight:bold;}");
}

QPushButton* ZoomButton::makeButton(const QString& text, const QString& image, const QString& toolTip)
{
    auto* button = new QPushButton(this);
    if (image.isEmpty()) {
        button->setText(text);
    } else {
        button->setIcon(QIcon(image));
        button->setIconSize(QSize(18, 18));
    }
    button->setToolTip(toolTip);
    button->setFixedSize(18, 18);
    return button;
}

void ZoomButton::setBtnSize(const QSize& size)
{
    _zoomInBtn->setFixedSize(size);
    _zoomOutBtn->setFixedSize(size);
}

void ZoomButton::createMask()
{
    QPainterPath path;
    path.addEllipse(QRectF(_zoomInBtn->geometry()));
    path.addEllipse(QRectF(_zoomOutBtn->geometry()));
    const QPolygon polygon = path.toFillPolygon(QTransform()).toPolygon();
    // The fill polygon holds both ellipses in one outline; under the odd-even rule the line
    // joining them encloses no area.
    setMask(QRegion(polygon, Qt::OddEvenFill));
}

void ZoomButton::resizeEvent(QResizeEvent*)
{
    // Qt passes a resize to the layout before this handler, so createMask reads button positions
    // that already fit the new size.
    if (_autoMask)
        createMask();
}

void ZoomButton::onZoomInBtnPressed()
{
    emit zoomButtonClicked(0, 0);
}

void ZoomButton::onZoomInBtnReleased()
{
    emit zoomButtonClicked(0, 1);
}

void ZoomButton::onZoomOutBtnPressed()
{
    emit zoomButtonClicked(1, 0);
}

void ZoomButton::onZoomOutBtnReleased()
{
    emit zoomButtonClicked(1, 1);
}
