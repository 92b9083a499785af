// The badge of open export tasks on a widget; whoever creates it connects
// the export queue's exportTaskNumChanged to it.
#pragma once

#include "YqLogicGlobal.h"

#include <MessageDecorator.h>

class YQLOGIC_EXPORT ExportTaskNumDecorator : public MessageDecorator
{
    Q_OBJECT

public:
    ExportTaskNumDecorator(QWidget* content, QWidget* parent = nullptr);

public slots:
    void onExportTaskNumChanged(int num);
};
