// The native surface the client SDK draws a tile's picture into. Qt paints
// nothing here: no paint engine, no background, painting left to the window
// system, so Qt's backing store never covers the SDK's picture.
//
// The surface is the only native window of its tile: native ancestors
// would cost the X server two or three windows more per tile each time a
// view opens. Qt places a native window only when its own widget moves,
// resizes or shows, so the surface follows its ancestors itself: once any
// of them has moved, resized, shown or changed parent it puts its window
// where it now lies, and out of sight while an ancestor leaves it no room.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class YQPLAYVIEW_EXPORT VideoWndPlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWndPlayWidget(QWidget* parent = nullptr);
    ~VideoWndPlayWidget() override;

    QPaintEngine* paintEngine() const override;
    // Where the window should be in its native parent: the widget's place,
    // or a place outside the parent while an ancestor clips it away.
    QRect windowPlace() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchAncestors();
    void placeLater();
    void keepWindowInPlace();

    std::vector<QPointer<QWidget>> m_ancestors;
    bool m_placePending = false;
};
