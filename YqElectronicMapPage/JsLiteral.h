// Texts handed to a page's JavaScript: each one a JSON string literal in
// double quotes, so the page receives it unchanged whatever it holds. Every
// control character, the two line separators that older script engines
// take as line ends inside a literal (U+2028, U+2029), unpaired surrogates,
// the double quote and the backslash are escaped.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QString>
#include <QStringList>

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT JsLiteral
{
public:
    static QString string(const QString& text);
    // function("a","b",...) with every argument a string literal.
    static QString call(const QString& function, const QStringList& arguments);
};

} // namespace emap_page
