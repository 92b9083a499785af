// The right column of the view setup page: the carousel properties of the
// view being edited above the property panel of its selected cell.
#pragma once

#include "YqViewSetupPageGlobal.h"

#include <IClientUiElement.h>

#include <QFrame>

class ItemPropertyWidget;
class ViewPropertyWidget;

class YQVIEWSETUPPAGE_EXPORT PropertyBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PropertyBar(QWidget* parent = nullptr);
    ~PropertyBar() override;

    // To the view properties first, then to the cell's panel.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    ViewPropertyWidget* viewProperty() const { return _viewProperty; }
    ItemPropertyWidget* itemProperty() const { return _itemProperty; }

private:
    ViewPropertyWidget* _viewProperty = nullptr;
    ItemPropertyWidget* _itemProperty = nullptr;
};
