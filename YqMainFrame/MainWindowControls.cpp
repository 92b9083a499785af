/*
 * Makes the small controls around the tool bar and switches them as the bar is toggled or the
 * window enters and leaves full screen. The window has to call makeLogOutButton, makeToggles and
 * remakeMenu first, because the other methods use the pointers unchecked. _visibleToggle remembers
 * which toggle belongs on screen, so full screen can hide both and restoreToggle can bring back
 * the right one.
 */
#include "MainWindowControls.h"

#include <SkinMgr.h>
#include <TabWidget.h>
#include <YqLogic.h>
#include <YqToolBar.h>

#include <QCoreApplication>
#include <QCursor>
#include <QList>
#include <QMenu>
#include <QPushButton>

MainWindowControls::MainWindowControls(QWidget* window, YqToolBar* toolBar) : _window(window), _toolBar(toolBar)
{
}

QPushButton* MainWindowControls::makeLogOutButton()
{
    _logOut = new QPushButton(_window);
    _logOut->setToolTip(QCoreApplication::translate("MainWindow", "Unlogin"));
    _logOut->setIcon(yqSkinMgr()->getIcon("MainFrame", "unlogin.png", QSize(15, 15), 0, 0));
    _logOut->setIconSize(QSize(15, 15));
    _logOut->setProperty("buttonType", "typeIconBtn");
    _logOut->setObjectName("unloginBtn");
    _logOut->setFixedSize(15, 15);
    return _logOut;
}

void MainWindowControls::makeToggles(TabWidget* tabs)
{
    _tabs = tabs;
    _hideToolBar = new QPushButton();
    _hideToolBar->setToolTip(QCoreApplication::translate("MainWindow", "Hide ToolBar"));
    _hideToolBar->setObjectName("hideToolBarBtn");
    _showToolBar = new QPushButton();
    _showToolBar->setToolTip(QCoreApplication::translate("MainWindow", "Show ToolBar"));
    _showToolBar->setObjectName("showToolBarBtn");
    _hideToolBar->setIcon(yqSkinMgr()->getIcon("MainFrame", "hide-toolbar.png", QSize(30, 30), 0, 0));
    _showToolBar->setIcon(yqSkinMgr()->getIcon("MainFrame", "show-toolbar.png", QSize(30, 30), 0, 0));
    for (QPushButton* toggle : {_hideToolBar, _showToolBar}) {
        toggle->setProperty("buttonType", "typeIconBtn");
        toggle->setIconSize(QSize(15, 15));
        toggle->setFixedSize(15, 15);
    }
    // The tool bar starts out visible, so the toggle that hides it is the one on show.
    _showToolBar->hide();
    _visibleToggle = _hideToolBar;
    // The toggles lie over the tab row's right end: the add button stays
    // left of them once many tabs fill the row.
    _tabs->setRightRoom(15);
}

QMenu* MainWindowControls::remakeMenu()
{
    // On the first call this deletes null, which does nothing. Later it also destroys the old quit
    // action, so pointers taken from an earlier menu must not be kept.
    delete _menu;
    _menu = new QMenu(_window);
    _quitFullScreen = _menu->addAction(QCoreApplication::translate("MainWindow", "Quit FullScreen"));
    return _menu;
}

void MainWindowControls::hideToolBar()
{
    _toolBar->hide();
    _hideToolBar->hide();
    _logOut->hide();
    _showToolBar->show();
    _visibleToggle = _showToolBar;
}

void MainWindowControls::showToolBar()
{
    _toolBar->show();
    _hideToolBar->show();
    _logOut->show();
    _showToolBar->hide();
    _visibleToggle = _hideToolBar;
    // The toggles lie over the tab row's right end: the add button stays
    // left of them once many tabs fill the row.
    _tabs->setRightRoom(15);
}

void MainWindowControls::enterFullScreen(QWidget* leftBar)
{
    // _visibleToggle is left alone here, which is what lets restoreToggle find the earlier state.
    const QList<QWidget*> bars{_toolBar, _logOut, leftBar, _hideToolBar, _showToolBar};
    for (QWidget* widget : bars)
        widget->hide();
}

void MainWindowControls::showBars()
{
    _toolBar->show();
    _logOut->show();
}

void MainWindowControls::restoreToggle()
{
    // At most one comparison holds, so the two toggles do not show together.
    _hideToolBar->setVisible(_visibleToggle == _hideToolBar);
    _showToolBar->setVisible(_visibleToggle == _showToolBar);
}

void MainWindowControls::popUpMenu(QMenu* pageMenu, YQ::ModeType mode)
{
    // The page's menu is hung in as a submenu, which is seen only in full screen, where the window
    // menu pops up.
    if (pageMenu != nullptr) {
        _menu->addSeparator();
        _menu->addAction(pageMenu->menuAction());
    }
    _quitFullScreen->setEnabled(mode == YQ::FullScreenMode);
    if (mode == YQ::FullScreenMode) {
        _menu->popup(QCursor::pos());
        return;
    }
    // Outside full screen a page without a menu gets no popup.
    if (pageMenu != nullptr)
        pageMenu->popup(QCursor::pos());
}
