#include "DetailLink.h"

#include <HtmlText.h>

QString DetailLink::html(const QString& fileName)
{
    const QString escaped = HtmlText::escaped(fileName);
    // Rich text reads character references only in double-quoted values,
    // and keeps runs of blanks only when told to.
    return QStringLiteral("<a  style='color: rgb(0,255,0);font-size:15px;white-space:pre-wrap;' href = \"%1\"> %2 </a>")
        .arg(escaped, escaped);
}
