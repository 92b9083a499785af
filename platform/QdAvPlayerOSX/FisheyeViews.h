// The dewarped views of a fisheye window mode and where each looks.
//
// Modes (a lens on the ceiling looking down, but for 7):
//   1 one perspective view over the window;
//   2 two 180-degree panoramas of the ring around the lens, one above the
//     other, the lower one looking the other way;
//   3 four perspective views in two rows of two, a quarter turn apart;
//   4 one 360-degree panorama over the upper half of the window;
//   7 a 180-degree panorama of a lens on a wall, looking ahead.
// Other modes have no dewarped views (the whole picture is shown).
//
// Each view keeps its own aim; look-at steps add up on it and are clamped:
// the field of view to its range, the direction so the view stays in the
// lens. A zoom step of 0.8 widens the view by 1.25 times (-0.8 narrows it);
// a direction step of 1 turns it by half a degree at the starting field of
// view, less when zoomed in; positive steps look up and right.
#pragma once

#include "FisheyeCamera.h"

#include <vector>

namespace avplayer {

class FisheyeViews {
public:
    // A view's part of the window, as fractions of its size.
    struct Place {
        double left = 0.0;
        double top = 0.0;
        double width = 1.0;
        double height = 1.0;
    };

    // A different mode starts every view at its starting aim.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // True when the mode shows dewarped views.
    bool dewarps() const { return !m_aims.empty(); }
    int count() const { return static_cast<int>(m_aims.size()); }
    Place place(int view) const;
    // The width over height of the window's views; perspective views keep
    // square pixels with it, and their aims are clamped again.
    void setAspect(double aspect);
    // One look-at step for a view. False (nothing changes) for a view the
    // mode does not have or a value that is not a number.
    bool step(int view, double zoom, double vertical, double horizontal);
    FisheyeCamera camera(int view) const;

private:
    enum class Kind { Perspective, CeilingPanorama, WallPanorama };
    // Field of view (degrees across, or down for a ceiling panorama) and
    // direction: for a ceiling lens the angle from the axis and the turn
    // about it, for a wall lens the turn right and up.
    struct Aim {
        double fov = 0.0;
        double tilt = 0.0;
        double turn = 0.0;
    };

    Kind kind() const;
    double startFov() const;
    double verticalFov(const Aim& aim) const;
    void clamp(Aim& aim) const;

    int m_mode = 0;
    double m_aspect = 16.0 / 9.0;
    std::vector<Aim> m_aims;
};

} // namespace avplayer
