/*
 * Keeps one aim per dewarped view and turns it into the camera that view is drawn with. setMode()
 * fills the aims, step() and setAspect() change them, and each change ends in clamp(), so camera()
 * can use an aim as it stands. The kind derived from the mode decides what the numbers of an aim
 * mean, which limits hold and which projection results. Nothing here locks, so an object shared
 * between threads needs a lock around its calls.
 */
#include "FisheyeViews.h"

#include <algorithm>
#include <cmath>

namespace avplayer {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZoomStep = 0.8;          // one wheel step
constexpr double kZoomPerStep = 1.25;      // the field of view's change per step
constexpr double kDegreesPerStep = 0.5;    // a direction step at the starting field of view

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

// Into (-180, 180].
double wrapTurn(double turn)
{
    // fmod keeps the sign and gives a value between -360 and 360, so one correction is enough: 270
    // becomes -90, and -180 becomes 180.
    double wrapped = std::fmod(turn, 360.0);
    if (wrapped > 180.0)
        wrapped -= 360.0;
    if (wrapped <= -180.0)
        wrapped += 360.0;
    return wrapped;
}

} // namespace

FisheyeViews::Kind FisheyeViews::kind() const
{
    if (m_mode == 2 || m_mode == 4)
        return Kind::CeilingPanorama;
    if (m_mode == 7)
        return Kind::WallPanorama;
    return Kind::Perspective;
}

double FisheyeViews::startFov() const
{
    switch (kind()) {
    case Kind::CeilingPanorama:
        return 60.0;
    case Kind::WallPanorama:
        return 180.0;
    case Kind::Perspective:
        break;
    }
    return 90.0;
}

void FisheyeViews::setMode(int mode)
{
    // Setting the same mode again keeps the aims the user has moved.
    if (mode == m_mode)
        return;
    m_mode = mode;
    // For a mode without dewarped views the list stays empty, which is what dewarps() tests.
    m_aims.clear();
    int views = 0;
    switch (mode) {
    case 1:
    case 4:
    case 7:
        views = 1;
        break;
    case 2:
        views = 2;
        break;
    case 3:
        views = 4;
        break;
    default:
        return;
    }
    for (int view = 0; view < views; ++view) {
        Aim aim;
        aim.fov = startFov();
        // The views are spread evenly about the axis: four start at 0, 90, 180 and -90 degrees,
        // two at 0 and 180.
        aim.turn = wrapTurn(view * 360.0 / views);
        if (kind() == Kind::Perspective)
            aim.tilt = 45.0;
        else if (kind() == Kind::CeilingPanorama)
            aim.tilt = 60.0;
        clamp(aim);
        m_aims.push_back(aim);
    }
}

FisheyeViews::Place FisheyeViews::place(int view) const
{
    Place place;
    if (m_mode == 2 || m_mode == 4) {
        place.height = 0.5;
        place.top = m_mode == 2 ? 0.5 * view : 0.0;
    } else if (m_mode == 3) {
        place.width = 0.5;
        place.height = 0.5;
        place.left = 0.5 * (view % 2);
        // Integer division gives the row: view 3 lands at left 0.5, top 0.5.
        place.top = 0.5 * (view / 2);
    }
    return place;
}

void FisheyeViews::setAspect(double aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0.0 || aspect == m_aspect)
        return;
    m_aspect = aspect;
    for (Aim& aim : m_aims)
        clamp(aim);
}

double FisheyeViews::verticalFov(const Aim& aim) const
{
    switch (kind()) {
    case Kind::CeilingPanorama:
        return aim.fov;
    case Kind::WallPanorama:
        return aim.fov / 2.0;
    case Kind::Perspective:
        break;
    }
    // On a flat picture the tangents of the half angles, not the angles, are in the ratio of the
    // sides: 90 degrees across at 16:9 gives about 58.7 degrees down.
    return 2.0 * degrees(std::atan(std::tan(radians(aim.fov / 2.0)) / m_aspect));
}

// The field of view is limited first in each case, because the limits of the direction are
// computed from it.
void FisheyeViews::clamp(Aim& aim) const
{
    switch (kind()) {
    case Kind::Perspective:
        aim.fov = std::clamp(aim.fov, 20.0, 120.0);
        // The view's upper edge stays at or below the horizon.
        aim.tilt = std::clamp(aim.tilt, 0.0, std::max(0.0, 90.0 - verticalFov(aim) / 2.0));
        aim.turn = wrapTurn(aim.turn);
        return;
    case Kind::CeilingPanorama:
        aim.fov = std::clamp(aim.fov, 30.0, 90.0);
        // The field of view is at most 90, so the lower limit never passes the upper one; at 90
        // both are 45 and the tilt is fixed.
        aim.tilt = std::clamp(aim.tilt, aim.fov / 2.0, 90.0 - aim.fov / 2.0);
        aim.turn = wrapTurn(aim.turn);
        return;
    case Kind::WallPanorama:
        aim.fov = std::clamp(aim.fov, 45.0, 180.0);
        // At 180 degrees across the range is zero, so the view turns only once zoomed in; at 90 it
        // is -45 to 45.
        aim.turn = std::clamp(aim.turn, -(90.0 - aim.fov / 2.0), 90.0 - aim.fov / 2.0);
        aim.tilt = std::clamp(aim.tilt, -(90.0 - verticalFov(aim) / 2.0), 90.0 - verticalFov(aim) / 2.0);
        return;
    }
}

bool FisheyeViews::step(int view, double zoom, double vertical, double horizontal)
{
    if (view < 0 || view >= count())
        return false;
    // A NaN would pass through std::clamp and stay in the aim for good.
    if (!std::isfinite(zoom) || !std::isfinite(vertical) || !std::isfinite(horizontal))
        return false;
    Aim& aim = m_aims[static_cast<size_t>(view)];
    // A huge step is clamped like a long row of steps.
    aim.fov *= std::pow(kZoomPerStep, std::clamp(zoom, -1000.0, 1000.0) / kZoomStep);
    // Clamped before the direction moves, so that the step below is scaled by the field of view
    // really in use.
    clamp(aim);
    // A perspective view zoomed from 90 to 45 degrees turns by 0.25 degrees per step.
    double perStep = kDegreesPerStep * aim.fov / startFov();
    aim.tilt += std::clamp(vertical, -1e6, 1e6) * perStep;
    aim.turn += std::clamp(horizontal, -1e6, 1e6) * perStep;
    clamp(aim);
    return true;
}

FisheyeCamera FisheyeViews::camera(int view) const
{
    FisheyeCamera camera;
    if (view < 0 || view >= count())
        return camera;
    const Aim& aim = m_aims[static_cast<size_t>(view)];
    camera.verticalFov = verticalFov(aim);
    switch (kind()) {
    case Kind::Perspective:
        camera.projection = FisheyeCamera::Projection::Perspective;
        camera.horizontalFov = aim.fov;
        camera.pitch = aim.tilt;
        camera.roll = aim.turn;
        break;
    case Kind::CeilingPanorama:
        // The pole on the lens axis, the equator on the horizon.
        camera.projection = FisheyeCamera::Projection::Panorama;
        camera.horizontalFov = m_mode == 4 ? 360.0 : 180.0;
        camera.pitch = 90.0;
        camera.roll = aim.turn;
        // The tilt counts from the lens axis, the latitude from the horizon: the starting tilt of
        // 60 gives latitude 30, and with 60 degrees down the view spans 0 to 60.
        camera.latitude = 90.0 - aim.tilt;
        break;
    case Kind::WallPanorama:
        camera.projection = FisheyeCamera::Projection::Panorama;
        camera.horizontalFov = aim.fov;
        camera.yaw = aim.turn;
        camera.latitude = -aim.tilt;
        break;
    }
    return camera;
}

} // namespace avplayer
