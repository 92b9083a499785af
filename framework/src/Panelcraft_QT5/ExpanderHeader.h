// Clickable header of an expander: icon, title and direction indicator over
// a gradient that shows the normal or the setting state.
#pragma once

#include "IndicatorLabel.h"
#include "PanelcraftGlobal.h"

#include <QFrame>
#include <QLinearGradient>

class QLabel;

class PANELCRAFT_EXPORT ExpanderHeader : public QFrame
{
    Q_OBJECT

public:
    enum HeaderState : int {
        HeaderNormal = 0,
        HeaderSetting = 1,
    };

    // iconName is a path below :/Resources/, and the title is handed to the label unchanged.
    ExpanderHeader(QString iconName, QString title, QWidget* parent = nullptr);

    void updateDirection(IndicatorLabel::IndicatorDirection direction);
    // Repaints only when the state really changes, so repeated calls are cheap.
    void setState(ExpanderHeader::HeaderState state);
    HeaderState state() const { return _state; }
    IndicatorLabel* indicator() const { return _indicator; }

signals:
    // Sent when the left button goes down, not when it comes up.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _iconLabel = nullptr;
    QLabel* _titleLabel = nullptr;
    IndicatorLabel* _indicator = nullptr;
    HeaderState _state = HeaderNormal;
    // Follows the enter and leave events and selects the hovered variant of the current state's
    // gradient.
    bool _hovered = false;
    // The four gradients are filled once in the constructor; paintEvent() only points at one of
    // them.
    QLinearGradient _normal;
    QLinearGradient _normalHovered;
    QLinearGradient _setting;
    QLinearGradient _settingHovered;
};
