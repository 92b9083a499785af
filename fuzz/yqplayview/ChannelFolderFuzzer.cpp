// Any bytes as a channel name, read as UTF-8 (as the record holds it) and
// as UTF-16 (lone surrogates, NULs): the folder is always one component
// directly under the root, with or without the root's slash, never "." or
// "..", no separator or control character in it, at most 255 bytes of
// whole UTF-8 characters, and cleaning the path keeps it under the root.
#include "ChannelFolder.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kRoot = QStringLiteral("/fuzz-root/Record");

void checkName(const QString& name)
{
    const QString path = ChannelFolder::path(kRoot, name);
    check(path == ChannelFolder::path(kRoot + "/", name));
    check(path.startsWith(kRoot + "/") && path.endsWith('/'));
    const QString component = path.mid(kRoot.size() + 1, path.size() - kRoot.size() - 2);
    check(component == ChannelFolder::folderName(name));
    check(!component.isEmpty() && component != "." && component != "..");
    for (const QChar c : component) {
        check(c != '/' && c != '\\');
        check(c.unicode() >= 0x20 && !(c.unicode() >= 0x7f && c.unicode() <= 0x9f));
    }
    check(component.toUtf8().size() <= 255);
    // Whole characters only: no half of a surrogate pair, at the cut or
    // anywhere else.
    for (int i = 0; i < component.size(); ++i) {
        if (component.at(i).isHighSurrogate())
            check(i + 1 < component.size() && component.at(++i).isLowSurrogate());
        else
            check(!component.at(i).isLowSurrogate());
    }
    // Made safe once is safe: the same name again.
    check(ChannelFolder::folderName(component) == component);
    const QString cleaned = QDir::cleanPath(path);
    check(cleaned.startsWith(kRoot + "/") && cleaned.count('/') == kRoot.count('/') + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    checkName(QString::fromUtf8(chars, static_cast<int>(size)));
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    checkName(QString::fromUtf16(units.data(), static_cast<int>(units.size())));
    return 0;
}
