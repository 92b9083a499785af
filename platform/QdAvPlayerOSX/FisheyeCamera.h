// One dewarped view of a fisheye picture: how its pixels map to directions
// and which way it looks. Directions are in the lens's frame: z along the
// lens axis, x to the picture's right, y to its bottom. A target pixel's
// ray is turned by yaw about y, then by pitch about x, then by roll about z
// (v360's yaw, pitch and roll with rorder=rpy).
#pragma once

namespace avplayer {

struct FisheyeCamera {
    enum class Projection {
        Perspective,    // a flat, rectilinear view
        Panorama,       // equal angles across and down (equirectangular)
    };

    Projection projection = Projection::Perspective;
    double horizontalFov = 90.0;   // degrees across the view
    double verticalFov = 90.0;     // degrees down the view
    double yaw = 0.0;              // degrees
    double pitch = 0.0;
    double roll = 0.0;
    // Panoramas: how far (degrees) the view's middle row lies below the
    // equator, so a band of the sphere is shown with its pole kept upright.
    double latitude = 0.0;

    bool operator==(const FisheyeCamera& other) const
    {
        return projection == other.projection && horizontalFov == other.horizontalFov &&
               verticalFov == other.verticalFov && yaw == other.yaw && pitch == other.pitch && roll == other.roll &&
               latitude == other.latitude;
    }
    bool operator!=(const FisheyeCamera& other) const { return !(*this == other); }
};

} // namespace avplayer
