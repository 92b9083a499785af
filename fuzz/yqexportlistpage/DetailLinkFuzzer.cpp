// Any bytes as a file name, read as UTF-8: the detail link built for it and
// read back by Qt's rich text (as the dialog's label reads it) targets
// exactly that name and shows it between one blank on either side; only
// what rich text cannot show differs: a carriage return and the paragraph
// separators (U+2029, U+FDD0, U+FDD1) break the line as a line feed does.
#include "DetailLink.h"

#include <QGuiApplication>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString shownForm(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (c == QLatin1Char('\r') || c.unicode() == 0x2029 || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1)
            shown += QLatin1Char('\n');
        else
            shown += c;
    }
    return QLatin1Char(' ') + shown + QLatin1Char(' ');
}

void checkName(const QString& name)
{
    QTextDocument document;
    document.setHtml(DetailLink::html(name));
    QString shown;
    int anchors = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            shown += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Nothing but the link: no text of the name escaped into markup.
            check(fragment.charFormat().isAnchor());
            check(fragment.charFormat().anchorHref() == name);
            shown += fragment.text();
            ++anchors;
        }
    }
    check(anchors > 0);
    check(shown == shownForm(name));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkName(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}
