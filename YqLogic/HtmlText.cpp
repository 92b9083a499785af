#include "HtmlText.h"

QString HtmlText::escaped(const QString& text)
{
    // Qt's escape leaves the single quote alone.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}
