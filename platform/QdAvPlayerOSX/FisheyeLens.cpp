#include "FisheyeLens.h"

#include <cmath>

namespace avplayer {
namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// v = R(axis, degrees) v for the axes x (0), y (1) and z (2).
void rotate(double v[3], int axis, double degrees)
{
    double c = std::cos(radians(degrees));
    double s = std::sin(radians(degrees));
    double x = v[0];
    double y = v[1];
    double z = v[2];
    if (axis == 0) {
        v[1] = c * y - s * z;
        v[2] = s * y + c * z;
    } else if (axis == 1) {
        v[0] = c * x + s * z;
        v[2] = -s * x + c * z;
    } else {
        v[0] = c * x - s * y;
        v[1] = s * x + c * y;
    }
}

} // namespace

void FisheyeLens::ray(const FisheyeCamera& camera, int column, int row, int width, int height, double out[3])
{
    // -1 .. 1 across the view, at the pixel's centre.
    double across = (2.0 * column + 1.0) / width - 1.0;
    double down = (2.0 * row + 1.0) / height - 1.0;
    if (camera.projection == FisheyeCamera::Projection::Perspective) {
        out[0] = std::tan(radians(camera.horizontalFov / 2.0)) * across;
        out[1] = std::tan(radians(camera.verticalFov / 2.0)) * down;
        out[2] = 1.0;
    } else {
        double longitude = radians(camera.horizontalFov / 2.0) * across;
        double latitude = radians(camera.verticalFov / 2.0 * down + camera.latitude);
        out[0] = std::cos(latitude) * std::sin(longitude);
        out[1] = std::sin(latitude);
        out[2] = std::cos(latitude) * std::cos(longitude);
    }
    rotate(out, 1, camera.yaw);
    rotate(out, 0, camera.pitch);
    rotate(out, 2, camera.roll);
    double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int i = 0; i < 3; ++i)
        out[i] /= length;
}

bool FisheyeLens::toPicture(const double direction[3], int width, int height, double& x, double& y)
{
    double side = std::hypot(direction[0], direction[1]);
    double angle = std::atan2(side, direction[2]);
    if (!(angle <= kPi / 2.0))
        return false;
    double centreX = (width - 1) / 2.0;
    double centreY = (height - 1) / 2.0;
    if (side <= 0.0) {
        x = centreX;
        y = centreY;
        return true;
    }
    double reach = angle / (kPi / 2.0) / side;
    x = centreX + direction[0] * reach * centreX;
    y = centreY + direction[1] * reach * centreY;
    return true;
}

} // namespace avplayer
