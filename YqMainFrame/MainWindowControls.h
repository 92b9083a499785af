// The main window's own controls around the tool bar and the workspaces:
// the log-out button in the tool bar's top right corner, the two toggles
// over the tab row's right end that hide and show the tool bar, and the
// right-click menu of the tab area with its "Quit FullScreen" entry. The
// window connects them; they follow its mode. Children of the window (the
// toggles once laid out); GUI thread only.
#pragma once

#include <yq/YqTypes.h>

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class TabWidget;
class YqToolBar;

class MainWindowControls
{
public:
    MainWindowControls(QWidget* window, YqToolBar* toolBar);

    QPushButton* makeLogOutButton();
    // The toggles, to be laid out over the tab row of tabs.
    void makeToggles(TabWidget* tabs);
    // A new, empty menu with only "Quit FullScreen"; the one before goes.
    QMenu* remakeMenu();

    QPushButton* logOutButton() const { return _logOut; }
    QPushButton* hideToggle() const { return _hideToolBar; }
    QPushButton* showToggle() const { return _showToolBar; }
    QMenu* menu() const { return _menu; }
    QAction* quitFullScreenAction() const { return _quitFullScreen; }

    void hideToolBar();
    void showToolBar();
    // Full screen hides the tool bar, the log-out button, the left bar and
    // the toggles.
    void enterFullScreen(QWidget* leftBar);
    // Back from it: the tool bar and the log-out button show, and the
    // toggle as it was left.
    void showBars();
    void restoreToggle();
    // The tab area's right click: the window menu in full screen, else the
    // page's own menu, if it has one.
    void popUpMenu(QMenu* pageMenu, YQ::ModeType mode);

private:
    QWidget* _window;
    YqToolBar* _toolBar;
    TabWidget* _tabs = nullptr;
    QPushButton* _logOut = nullptr;
    QPushButton* _hideToolBar = nullptr;
    QPushButton* _showToolBar = nullptr;
    // The toggle that shows outside full screen.
    QPushButton* _visibleToggle = nullptr;
    QMenu* _menu = nullptr;
    QAction* _quitFullScreen = nullptr;
};
