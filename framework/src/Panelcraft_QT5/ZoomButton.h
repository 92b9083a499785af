// Two round buttons, zoom in on the left and zoom out on the right, with an
// optional title between them; reports presses and releases of each.
#pragma once

#include "PanelcraftGlobal.h"

#include <QWidget>

class QLabel;
class QPushButton;

class PANELCRAFT_EXPORT ZoomButton : public QWidget
{
    Q_OBJECT

public:
    // A non-empty button string names an image shown on that button in
    // place of its "+" or "-" text.
    ZoomButton(const QString& title, bool autoMask, const QString& zoomInImage, const QString& zoomOutImage,
               QWidget* parent = nullptr);

    void setBtnSize(const QSize& size);
    void createMask();

signals:
    // zoomType 0 zoom in, 1 zoom out; operationType 0 pressed, 1 released.
    void zoomButtonClicked(int zoomType, int operationType);

protected slots:
    void onZoomInBtnPressed();
    void onZoomInBtnReleased();
    void onZoomOutBtnPressed();
    void onZoomOutBtnReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* makeButton(const QString& text, const QString& image, const QString& toolTip);

    QLabel* _titleLabel = nullptr;
    QPushButton* _zoomInBtn = nullptr;
    QPushButton* _zoomOutBtn = nullptr;
    bool _autoMask = false;
};
