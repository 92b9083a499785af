// Tab bar that puts an "independent window" and a "close" button on every
// tab and turns presses on them into requests.
#pragma once

#include "PanelcraftGlobal.h"

#include <QTabBar>

class PANELCRAFT_EXPORT TabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);

signals:
    void tabIndependentRequested(int index);
    void tabLayoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void tabInserted(int index) override;
    void tabLayoutChange() override;
};
