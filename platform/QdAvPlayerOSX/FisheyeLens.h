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
    // The rays of the pixels of a view of width x height pixels through a
    // camera, with the camera's turns worked out once.
    class Rays {
    public:
        Rays(const FisheyeCamera& camera, int width, int height);
        // The unit ray through the centre of pixel (column, row), in the
        // lens's frame.
        void ray(int column, int row, double out[3]) const;

    private:
        FisheyeCamera m_camera;
        int m_width;
        int m_height;
        double m_across;    // perspective: tangent of half the field; panorama: half the field in radians
        double m_down;
        double m_turn[3][3];
    };

    // One ray (see Rays).
    static void ray(const FisheyeCamera& camera, int column, int row, int width, int height, double out[3]);
    // Where the lens puts direction (any length), from -1 to 1 across and
    // down the image circle. False for directions outside its 180 degrees.
    static bool toCircle(const double direction[3], double& across, double& down);
    // The same in a picture of width x height pixels (pixel centres at
    // whole numbers).
    static bool toPicture(const double direction[3], int width, int height, double& x, double& y);
};

} // namespace avplayer
