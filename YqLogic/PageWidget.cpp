/*
 * Supplies a page's plain frame and default, value-initialised page data.
 */
#include "PageWidget.h"

PageWidget::PageWidget(QWidget* parent) : QFrame(parent, Qt::WindowFlags())
{
}

PageWidget::~PageWidget() = default;

YQ::_PageData PageWidget::pageData() const
{
    return YQ::_PageData();
}
