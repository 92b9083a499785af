// The carousel properties of the view being edited: whether the live page
// turns through it and how long it stays. Settings shown for a newly
// clicked view are not edits; only the user's changes mark the working
// copy changed. GUI thread only.
#pragma once

#include "YqViewSetupPageGlobal.h"

#include <IClientUiElement.h>

#include <QWidget>

class CTreeNodeInfo;
class QCheckBox;
class QSpinBox;

class YQVIEWSETUPPAGE_EXPORT ViewPropertyWidget : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit ViewPropertyWidget(QWidget* parent = nullptr);
    ~ViewPropertyWidget() override;

    // 13 shows the given view's settings, 14 clears the panel.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    CTreeNodeInfo* currentView() const { return _currentView; }

private slots:
    void onCheckBoxStateChanged(int newState);
    void onSpinBoxValueChanged(int newValue);

private:
    void clearPanel();
    void showView(CTreeNodeInfo* view);

    QCheckBox* _enableCarouselCheckBox = nullptr;
    QSpinBox* _carouselTimeBox = nullptr;
    CTreeNodeInfo* _currentView = nullptr;
};
