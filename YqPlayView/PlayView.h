// The play view as it stands for now: an empty widget that holds the view's
// place in a page and records the layouts it is given.
#pragma once

#include "YqPlayViewGlobal.h"

#include <IClientUiElement.h>

#include <QWidget>

#include <utility>
#include <vector>

class YQPLAYVIEW_EXPORT PlayView : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PlayView(QWidget* parent = nullptr);
    ~PlayView() override;

    void setLayoutType(int layout, int property);
    // Every setLayoutType call as (layout, property), in order.
    const std::vector<std::pair<int, int>>& layoutCalls() const;
    // The last layout and property; -1 before the first call.
    int layoutType() const;
    int layoutTypeProperty() const;

private:
    std::vector<std::pair<int, int>> _layoutCalls;
    int _layoutType = -1;
    int _layoutTypeProperty = -1;
};
