// Single collapsible section: a header that shows or hides the content.
#pragma once

#include "PanelcraftGlobal.h"

#include <QWidget>

class DragThumb;
class ExpanderHeader;
class QLayout;

class PANELCRAFT_EXPORT Expander : public QWidget
{
    Q_OBJECT

public:
    Expander(QString iconName, QString title, QWidget* parent = nullptr);

    void expand(bool expanded);
    bool isExpanded() const { return _expanded; }
    // Deletes the content added before; null only clears it and leaves the fold state alone.
    void addContentWidget(QWidget* content);
    // Works for one layout per section; null is ignored.
    void setContentLayout(QLayout* layout);
    virtual void enableSetting(bool enabled);

protected slots:
    void onHeaderClicked();

private:
    ExpanderHeader* _header = nullptr;
    QWidget* _contentContainer = nullptr;
    // Set by addContentWidget() only, so it stays null when the content came as a layout.
    QWidget* _contentWidget = nullptr;
    DragThumb* _dragThumb = nullptr;
    bool _expanded = false;
};
