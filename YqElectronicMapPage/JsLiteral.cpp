/*
 * Builds script calls as text: string walks a text's UTF-16 units and writes a quoted literal, and
 * call joins such literals behind a function name.
 */
#include "JsLiteral.h"

namespace emap_page {

namespace {

void appendEscape(QString& out, ushort unit)
{
    out += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
}

bool isHighSurrogate(ushort unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(ushort unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

QString JsLiteral::string(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = text.at(i).unicode();
        if (unit == '"' || unit == '\\') {
            out += QLatin1Char('\\');
            out += QChar(unit);
        } else if (unit == '\n') {
            out += QStringLiteral("\\n");
        } else if (unit == '\r') {
            out += QStringLiteral("\\r");
        } else if (unit == '\t') {
            out += QStringLiteral("\\t");
        } else if (unit < 0x20 || unit == 0x7F || unit == 0x2028 || unit == 0x2029) {
            appendEscape(out, unit);
        } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text.at(i + 1).unicode())) {
            // A valid pair is copied whole. The ++i steps over the low half, which the next round
            // would otherwise take for an unpaired one and escape.
            out += QChar(unit);
            out += text.at(++i);
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendEscape(out, unit);
        } else {
            out += QChar(unit);
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Only the arguments are escaped; the function name goes in as it stands. An empty list gives f(),
// and the arguments a and b give f("a","b").
QString JsLiteral::call(const QString& function, const QStringList& arguments)
{
    QString out = function;
    out += QLatin1Char('(');
    for (int i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += string(arguments.at(i));
    }
    out += QLatin1Char(')');
    return out;
}

} // namespace emap_page
