/*
 * An empty widget that only hands its parent to QWidget.
 */
#include "ManageGroupWidget.h"

ManageGroupWidget::ManageGroupWidget(QWidget* parent) : QWidget(parent)
{
}
