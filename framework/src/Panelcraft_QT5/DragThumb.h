// Grip strip below an expander's content.
#pragma once

#include "PanelcraftGlobal.h"

#include <QWidget>

// Gives feedback by cursor and picture alone: it declares no signals, so a parent learns nothing
// from it about the pointer.
class PANELCRAFT_EXPORT DragThumb : public QWidget
{
    Q_OBJECT

public:
    explicit DragThumb(QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
