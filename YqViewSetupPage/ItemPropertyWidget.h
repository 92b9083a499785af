// Holds the property panel of the selected cell. The panel is handed over
// by the cell and owned here until the next one comes or the view goes.
// GUI thread only.
#pragma once

#include "YqViewSetupPageGlobal.h"

#include <IClientUiElement.h>

#include <QWidget>

class QVBoxLayout;

class YQVIEWSETUPPAGE_EXPORT ItemPropertyWidget : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit ItemPropertyWidget(QWidget* parent = nullptr);
    ~ItemPropertyWidget() override;

    // 22 shows the given panel (null shows none); 13 and 14 clear it.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    QWidget* currentPanel() const { return _currentPanel; }

private:
    void clearPanel();

    QVBoxLayout* _panelLayout = nullptr;
    QWidget* _currentPanel = nullptr;
};
