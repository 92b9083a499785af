/*
 * Forwards each reported task number unchanged to the base class as its message.
 */
#include "ExportTaskNumDecorator.h"

ExportTaskNumDecorator::ExportTaskNumDecorator(QWidget* content, QWidget* parent) : MessageDecorator(content, parent)
{
}

void ExportTaskNumDecorator::onExportTaskNumChanged(int num)
{
    setMessage(num);
}
