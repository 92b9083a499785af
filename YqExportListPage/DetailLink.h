// The link of a finished export's file in its detail dialog: the target is
// the file name, whatever characters it holds, and so is the shown text,
// but for what rich text cannot show: a carriage return and the paragraph
// separators (U+2029, U+FDD0, U+FDD1) break the line as a line feed does.
#pragma once

#include "YqExportListPageGlobal.h"

#include <QString>

class YQEXPORTLISTPAGE_EXPORT DetailLink
{
public:
    // Rich text of a green 15 px link to fileName, showing fileName.
    static QString html(const QString& fileName);
};
