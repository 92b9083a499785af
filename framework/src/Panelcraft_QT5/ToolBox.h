// Accordion of sections of which exactly one is open at a time.
#pragma once

#include "PanelcraftGlobal.h"
#include "ToolBoxItemHead.h"

#include <QFrame>

class QVBoxLayout;
class ToolBoxItem;

class PANELCRAFT_EXPORT ToolBox : public QFrame
{
    Q_OBJECT

public:
    explicit ToolBox(QWidget* parent = nullptr);

    ToolBoxItem* addItem(const QString& title, QWidget* body, ToolBoxItemHeadButtonRole role);
    void selectItem(ToolBoxItem* item);
    ToolBoxItem* selectedItem() const { return _selectedItem; }

protected slots:
    void onItemClicked(ToolBoxItem* item);

private:
    ToolBoxItem* _selectedItem = nullptr;
    QVBoxLayout* _layout = nullptr;
};
