// Workspace tab widget of the main window: every tab carries its own two
// buttons and an add button follows the last tab. It only raises requests;
// the owner adds, closes and detaches the pages.
#pragma once

#include "PanelcraftGlobal.h"

#include <QTabWidget>

class QPushButton;
class QSpacerItem;

class PANELCRAFT_EXPORT TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);

    void setTabBarVisible(bool visible);
    void showIndependentBtn(int index, bool show);
    // Keeps that many pixels at the right end of the bar's row free for
    // what the owner lays over it; the add button stays left of them.
    void setRightRoom(int pixels);

signals:
    void tabIndependentRequested(int index);
    void tabAddRequested();

protected slots:
    void onTabLayoutChanged();

private:
    QPushButton* _addBtn = nullptr;
    // An empty corner widget as wide as the add button and its gap: the tab
    // bar never takes that room, so with many tabs the bar scrolls and the
    // add button stays inside the widget.
    QWidget* _addBtnRoom = nullptr;
    QSpacerItem* _addBtnRoomSpace = nullptr;
    int _rightRoom = 0;
};
