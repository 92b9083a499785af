/*
 * Builds the result character by character: a surrogate pair is read as one code point, unsafe
 * characters are replaced, and the UTF-8 bytes are counted so that the cut never splits a
 * character.
 */
#include "SafeFileName.h"

namespace {

bool isUnsafe(uint code)
{
    // C0 controls (NUL included), DEL and the C1 controls.
    return code == '/' || code == '\\' || code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

int utf8Length(uint code)
{
    if (code < 0x80)
        return 1;
    if (code < 0x800)
        return 2;
    if (code < 0x10000)
        return 3;
    return 4;
}

} // namespace

QString SafeFileName::component(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    int bytes = 0;
    for (int i = 0; i < name.size(); ++i) {
        uint code = name.at(i).unicode();
        int units = 1;
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            units = 2;
        } else if (name.at(i).isSurrogate()) {
            // A lone half has no UTF-8 form of its own.
            code = QChar::ReplacementCharacter;
        }
        if (isUnsafe(code))
            code = '_';
        const int length = utf8Length(code);
        // Stops at the first character that does not fit: 85 three-byte characters make exactly
        // 255 bytes, and the 86th ends the loop.
        if (bytes + length > kMaxComponentBytes)
            break;
        bytes += length;
        // A pair is never unsafe, its code being 0x10000 or more, so it is copied unchanged.
        if (units == 2)
            safe.append(name.midRef(i, 2));
        else
            safe.append(QChar(static_cast<ushort>(code)));
        i += units - 1;
    }
    if (safe == "." || safe == "..")
        safe = "_";
    return safe;
}
