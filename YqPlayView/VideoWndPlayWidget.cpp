#include "VideoWndPlayWidget.h"

VideoWndPlayWidget::VideoWndPlayWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoWndPlayWidget::~VideoWndPlayWidget() = default;

QPaintEngine* VideoWndPlayWidget::paintEngine() const
{
    return nullptr;
}

void VideoWndPlayWidget::paintEvent(QPaintEvent*) {}
