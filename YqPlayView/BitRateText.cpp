/*
 * Splits a rate into millions, thousands and units of bits, and prints the largest unit that is
 * not zero.
 */
#include "BitRateText.h"

#include <climits>
#include <cmath>

QString BitRateText::format(double bytesPerSecond)
{
    const double bits = bytesPerSecond * 8.0;
    // Tested before the cast, because converting an out-of-range double to int is undefined.
    if (!std::isfinite(bits) || bits < 0.0 || bits > static_cast<double>(INT_MAX))
        return QStringLiteral("0 bps ");
    // 156250 bytes are 1250000 bits: mbps 1, kbps 250, bps 0, which reads "1.2 Mbps ".
    const int whole = static_cast<int>(bits);
    const int bps = whole % 1000;
    const int kbps = (whole / 1000) % 1000;
    const int mbps = whole / 1000000;
    if (mbps > 0)
        return QStringLiteral("%1.%2 Mbps ").arg(mbps).arg(kbps / 100);
    if (kbps > 0)
        return QStringLiteral("%1.%2 Kbps ").arg(kbps).arg(bps / 100);
    return QStringLiteral("%1 bps ").arg(bps);
}
