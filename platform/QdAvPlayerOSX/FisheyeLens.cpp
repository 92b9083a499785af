/*
 * Links the pixels of a dewarped view to points of the fisheye picture. Rays turns a pixel into a
 * unit direction in the lens's frame, toCircle() places that direction in the unit image circle,
 * and toPicture() scales the result to pixels. Nothing is kept between calls except the camera's
 * half fields and turn matrix inside Rays.
 */
#include "FisheyeLens.h"

#include <cmath>

namespace avplayer {
namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The turn about axis x (0), y (1) or z (2).
void turnAbout(int axis, double degrees, double m[3][3])
{
    double c = std::cos(radians(degrees));
    double s = std::sin(radians(degrees));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
    // The two other axes in cyclic order give every turn the same sense. For y, a is z and b is x,
    // so a yaw of 90 degrees takes the lens axis (0, 0, 1) to (1, 0, 0), the picture's right.
    int a = (axis + 1) % 3;
    int b = (axis + 2) % 3;
    m[a][a] = c;
    m[a][b] = -s;
    m[b][a] = s;
    m[b][b] = c;
}

void multiply(const double left[3][3], const double right[3][3], double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = left[i][0] * right[0][j] + left[i][1] * right[1][j] + left[i][2] * right[2][j];
}

} // namespace

FisheyeLens::Rays::Rays(const FisheyeCamera& camera, int width, int height)
    : m_camera(camera), m_width(width), m_height(height)
{
    bool perspective = camera.projection == FisheyeCamera::Projection::Perspective;
    // A flat view is a plane at distance 1, so 90 degrees reach tan(45) = 1 to each side; the
    // tangent grows without bound towards 180 degrees.
    m_across = perspective ? std::tan(radians(camera.horizontalFov / 2.0)) : radians(camera.horizontalFov / 2.0);
    m_down = perspective ? std::tan(radians(camera.verticalFov / 2.0)) : radians(camera.verticalFov / 2.0);
    // Yaw first, then pitch, then roll: roll * pitch * yaw.
    double yaw[3][3];
    double pitch[3][3];
    double roll[3][3];
    double rollPitch[3][3];
    turnAbout(1, camera.yaw, yaw);
    turnAbout(0, camera.pitch, pitch);
    turnAbout(2, camera.roll, roll);
    multiply(roll, pitch, rollPitch);
    multiply(rollPitch, yaw, m_turn);
}

void FisheyeLens::Rays::ray(int column, int row, double out[3]) const
{
    // -1 .. 1 across the view, at the pixel's centre.
    double across = (2.0 * column + 1.0) / m_width - 1.0;
    // Half a pixel is kept free at each edge: 4 rows give -0.75, -0.25, 0.25 and 0.75.
    double down = (2.0 * row + 1.0) / m_height - 1.0;
    double view[3];
    if (m_camera.projection == FisheyeCamera::Projection::Perspective) {
        view[0] = m_across * across;
        view[1] = m_down * down;
        view[2] = 1.0;
    } else {
        double longitude = m_across * across;
        double latitude = m_down * down + radians(m_camera.latitude);
        view[0] = std::cos(latitude) * std::sin(longitude);
        view[1] = std::sin(latitude);
        view[2] = std::cos(latitude) * std::cos(longitude);
    }
    double length = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = (m_turn[i][0] * view[0] + m_turn[i][1] * view[1] + m_turn[i][2] * view[2]) / length;
}

void FisheyeLens::ray(const FisheyeCamera& camera, int column, int row, int width, int height, double out[3])
{
    Rays(camera, width, height).ray(column, row, out);
}

bool FisheyeLens::toCircle(const double direction[3], double& across, double& down)
{
    double side = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    double angle = std::atan2(side, direction[2]);
    // Written as a negation so that a NaN angle is refused too.
    if (!(angle <= kPi / 2.0))
        return false;
    // Straight along the axis there is no sideways direction, and the division below would be by
    // zero.
    if (side <= 0.0) {
        across = 0.0;
        down = 0.0;
        return true;
    }
    // The angle's share of 90 degrees becomes the distance from the centre. For (1, 0, 1), side is
    // 1 and the angle 45 degrees, so across is 0.5; (3, 4, 0) lands on the rim at (0.6, 0.8).
    double reach = angle / (kPi / 2.0) / side;
    across = direction[0] * reach;
    down = direction[1] * reach;
    return true;
}

bool FisheyeLens::toPicture(const double direction[3], int width, int height, double& x, double& y)
{
    double across = 0.0;
    double down = 0.0;
    if (!toCircle(direction, across, down))
        return false;
    // In a picture 1920 wide the centre is 959.5, so -1 and 1 fall on columns 0 and 1919.
    double centreX = (width - 1) / 2.0;
    double centreY = (height - 1) / 2.0;
    x = centreX + across * centreX;
    y = centreY + down * centreY;
    return true;
}

} // namespace avplayer
