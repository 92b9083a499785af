// Base of every page: a frame that is also a UI element and reports what
// it shows.
#pragma once

#include "IClientUiElement.h"
#include "YqLogicGlobal.h"

#include <yq/YqRecords.h>

#include <QFrame>

class YQLOGIC_EXPORT PageWidget : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PageWidget(QWidget* parent = nullptr);
    ~PageWidget() override;

    virtual YQ::_PageData pageData() const;
};
