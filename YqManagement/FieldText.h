// Fixed-width text fields of the shared records as Qt strings: read as
// UTF-8 within the field, and written only when the whole text fits, since
// a cut name, week or folder would be another one.
#pragma once

#include <qd/QdBase.h>

#include <QByteArray>
#include <QString>

#include <cstddef>

template <size_t N>
QString fieldText(const char (&field)[N])
{
    return QString::fromStdString(qd::readText(field, N));
}

// True when text takes at most N - 1 bytes of UTF-8.
template <size_t N>
bool fitsField(const char (&)[N], const QString& text)
{
    return static_cast<size_t>(text.toUtf8().size()) < N;
}

// Writes the text when it fits; false, and the field untouched, otherwise.
template <size_t N>
bool writeField(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (static_cast<size_t>(bytes.size()) >= N)
        return false;
    qd::writeText(field, N, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

// Writes the text without its outer blanks, cut at a character boundary
// where it is longer than the field (device records keep what fits).
template <size_t N>
void writeTrimmed(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    qd::writeText(field, N, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
