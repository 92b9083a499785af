// A widget's style sheet set only when it changes: setting the same one
// again repolishes the widget, and the tiles of a view set theirs with
// every state they show, sixteen at once.
#pragma once

#include <QLatin1String>
#include <QWidget>

inline void setStyleSheetWhenChanged(QWidget* widget, const char* styleSheet)
{
    if (widget->styleSheet() != QLatin1String(styleSheet))
        widget->setStyleSheet(QLatin1String(styleSheet));
}
