// The fisheye lens the player dewarps: 180 degrees in the circle inscribed
// in the picture, the angle from the axis growing evenly with the distance
// from the centre (equidistant). A picture that is not square stretches the
// circle to the inscribed ellipse. This is how ffmpeg's v360 filter reads
// input=fisheye:ih_fov=180:iv_fov=180, so its renders serve as references.
#pragma once

#include "FisheyeCamera.h"

namespace avplayer {

class FisheyeLens {
public:
    // The unit ray of target pixel (column, row) of a view of width x
    // height pixels, through the pixel's centre, in the lens's frame.
    static void ray(const FisheyeCamera& camera, int column, int row, int width, int height, double out[3]);
    // Where the lens puts direction (any length) in a picture of width x
    // height pixels (pixel centres at whole numbers). False for directions
    // outside the lens's 180 degrees.
    static bool toPicture(const double direction[3], int width, int height, double& x, double& y);
};

} // namespace avplayer
