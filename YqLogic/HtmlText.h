// Text placed into the rich text of labels: names and paths may hold any
// character, and must show and link as they are.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

class YQLOGIC_EXPORT HtmlText
{
public:
    // Ampersand, angle brackets and both quote marks as entities, so the
    // text is safe inside element content and inside either kind of
    // quoted attribute.
    static QString escaped(const QString& text);
};
