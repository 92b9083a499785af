/*
 * Tries the full width for an aspect above 1 and the full height for one below, and swaps to the
 * other side when the result does not fit.
 */
#include "TileLayout.h"

QRect TileLayout::pictureArea(int width, int height, double aspect)
{
    const int W = width;
    const int H = height;
    int x = 0;
    int y = kTitleHeight;
    int w = W;
    int h = H - kTitleHeight;
    const double s = aspect;
    if (s > 1.0) {
        h = static_cast<int>(W / s);
        y = (H - kTitleHeight - h) / 2 + kTitleHeight;
        // At aspect 2 an 800 x 315 tile first gets h = 400, y = -35; refitted, it is 600 x 300 at
        // x = 100.
        if (y < kTitleHeight) {
            h = H - kTitleHeight;
            w = static_cast<int>((H - kTitleHeight) * s);
            x = (W - w) / 2;
            y = kTitleHeight;
        }
    } else if (s < 1.0) {
        w = static_cast<int>((H - kTitleHeight) * s);
        x = (W - w) / 2;
        if (x < 0) {
            w = W;
            h = static_cast<int>(W / s);
            y = (H - kTitleHeight - h) / 2 + kTitleHeight;
            x = 0;
        }
    }
    return QRect(x, y, w, h);
}
