// The carousel window's context menu: snapshot, previous, stop or resume
// the rotation, next. Each entry emits its button id.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QMenu>
#include <QPixmap>

class LoopPlayWnd;

class YQPLAYVIEW_EXPORT LoopPlayWndMenu : public QMenu
{
    Q_OBJECT

public:
    enum Button { SnapshotBtn = 0, PreviousBtn = 1, NextBtn = 2, LoopBtn = 3 };

    explicit LoopPlayWndMenu(QWidget* parent = nullptr);
    ~LoopPlayWndMenu() override;

    // The loop entry's icon and text follow the window's paused flag; all
    // entries are enabled only in the real-time tab.
    void updateMenu(LoopPlayWnd* wnd);

    QAction* snapshotAction() const { return _snapshot; }
    QAction* previousAction() const { return _previous; }
    QAction* loopAction() const { return _loop; }
    QAction* nextAction() const { return _next; }

signals:
    void menuActionClicked(int btn);

private slots:
    void onTriggered(QAction* action);

private:
    QAction* entry(const QString& text, int x);
    QIcon cell(int x) const;

    QPixmap _sprite;
    QAction* _snapshot = nullptr;
    QAction* _previous = nullptr;
    QAction* _loop = nullptr;
    QAction* _next = nullptr;
};
