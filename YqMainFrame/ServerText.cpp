/*
 * Splits the text at colons: the first part becomes the address, the second the port, and further
 * parts are ignored.
 */
#include "ServerText.h"

#include <QStringList>

ServerText::ServerText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    _address = parts.at(0);
    const QString portText = parts.size() > 1 ? parts.at(1) : QString::number(kDefaultPort);
    bool number = false;
    // Read wide so a large number is refused rather than cut to 16 bits.
    const qlonglong port = portText.toLongLong(&number, 10);
    // The text "host:70000" gives port 0 and still counts as valid, since _valid judges the
    // address alone.
    _port = number && port >= 0 && port <= 65535 ? static_cast<int>(port) : 0;
    bool latin1 = true;
    for (const QChar c : _address)
        latin1 = latin1 && c.unicode() != 0 && c.unicode() <= 0xFF;
    _valid = latin1 && _address.size() <= kMaxAddressLength;
}
