// Workspace tab widget of the main window: every tab carries its own two
// buttons and an add button follows the last tab. It only raises requests;
// the owner adds, closes and detaches the pages.
#pragma once

#include "PanelcraftGlobal.h"

#include <QTabWidget>

class QPushButton;

class PANELCRAFT_EXPORT TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);

    void setTabBarVisible(bool visible);
    void showIndependentBtn(int index, bool show);

signals:
    void tabIndependentRequested(int index);
    void tabAddRequested();

protected slots:
    void onTabLayoutChanged();

private:
    QPushButton* _addBtn = nullptr;
};
