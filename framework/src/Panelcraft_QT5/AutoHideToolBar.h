// Tool bar along the bottom edge of its host that slides in while the mouse
// is busy over the host and slides away when the mouse leaves or rests.
#pragma once

#include "PanelcraftGlobal.h"

#include <QFrame>
#include <QSize>

class AutoHideSupportWidget;
class QPropertyAnimation;
class QTimer;

class PANELCRAFT_EXPORT AutoHideToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit AutoHideToolBar(AutoHideSupportWidget* parent);

    void setAutoHide(bool hide);
    void stopAuto(bool stop);
    void setToolBarMaxHeight(int height)
    {
        _barHeight = height;
        setAutoHide(false);
    }

signals:
    void toolBarIsHided(bool hide);

protected slots:
    void onParentSizeChanged(QSize parentSize);
    void onParentMouseEntered();
    void onParentMouseLeaved();
    void onParentMouseMoved();
    void onNoActionTimer();
    void onAnimationFinished();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int _barHeight = 30;
    QSize _parentSize;
    QPropertyAnimation* _animation = nullptr;
    int _noActionCount = 0;
    QTimer* _noActionTimer = nullptr;
    bool _hidden = true;
    bool _mouseOnBar = false;
    bool _frozen = false;
    bool _reshowPending = false;
};
