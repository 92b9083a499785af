// One section of a tool box: a head over the caller's body widget.
#pragma once

#include "PanelcraftGlobal.h"
#include "ToolBoxItemHead.h"

#include <QFrame>

class PANELCRAFT_EXPORT ToolBoxItem : public QFrame
{
    Q_OBJECT

public:
    ToolBoxItem(const QString& title, QWidget* body, ToolBoxItemHeadButtonRole role, QWidget* parent = nullptr);

    void setSelected(bool selected);

signals:
    void searchTextChanged(QString text);
    void headButtonClicked(int btnRole);
    void clicked(ToolBoxItem* item);

protected slots:
    void onHeadClicked();

private:
    ToolBoxItemHead* _head = nullptr;
    QWidget* _body = nullptr;
};
