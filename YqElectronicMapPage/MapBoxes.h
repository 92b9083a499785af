// The map page's message boxes, shown through the dialog service: an
// information box with an empty title; a question offers "Ok" (index 0, the
// default) and "Cancel" (index 1). GUI thread only.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QString>

class QWidget;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT MapBoxes
{
public:
    // The index of the button clicked: 0 "Ok", 1 "Cancel", -1 none.
    static int ask(QWidget* parent, const QString& text);
    // A result box with one OK button.
    static void inform(QWidget* parent, const QString& text);
};

} // namespace emap_page
