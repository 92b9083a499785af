// Base of the main window with the slots its own title bar drives.
#pragma once

#include "PanelcraftGlobal.h"

#include <QFrame>

class PANELCRAFT_EXPORT MainWindowBase : public QFrame
{
    Q_OBJECT

public:
    explicit MainWindowBase(QWidget* parent = nullptr);

public slots:
    virtual void showMax();
    virtual void showMin();
    virtual void showNormal();
    virtual void dragMove(const QPoint& point);
};
