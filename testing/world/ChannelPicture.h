// What part of a picture shows of the simulated device's channel clips:
// each channel plays a flat colour of its own with its number in the
// middle and a frame number at the bottom, so two points clear of those
// and of a tile's title bar tell the channel.
#pragma once

#include <ChannelLook.h>

#include <QImage>

#include <sstream>
#include <string>

namespace wardex_testing {

class ChannelPicture {
public:
    // Half the least distance between two channels' colours, squared.
    static constexpr int kColourSlack = 37 * 37;

    // The mean colour of a small square around a point of the image.
    static devicesim::Rgb meanAround(const QImage& image, int x, int y)
    {
        const int half = 3;
        int red = 0;
        int green = 0;
        int blue = 0;
        int count = 0;
        for (int dy = -half; dy <= half; ++dy) {
            for (int dx = -half; dx <= half; ++dx) {
                if (!image.valid(x + dx, y + dy))
                    continue;
                const QRgb pixel = image.pixel(x + dx, y + dy);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
                ++count;
            }
        }
        if (count == 0)
            return {};
        return {red / count, green / count, blue / count};
    }

    // True when the area of the image holds the channel's colour; the
    // colours seen go into seen.
    static bool shows(const QImage& image, int x, int y, int width, int height, int channel, std::string& seen)
    {
        const double points[][2] = {{0.2, 0.38}, {0.8, 0.62}};
        std::ostringstream text;
        bool all = true;
        for (const auto& point : points) {
            const devicesim::Rgb colour = meanAround(image, x + static_cast<int>(width * point[0]),
                                                     y + static_cast<int>(height * point[1]));
            int distance = 0;
            const int nearest = devicesim::ChannelLook::NearestColour(colour, &distance);
            all = all && nearest == channel && distance <= kColourSlack;
            text << " (" << colour.red << "," << colour.green << "," << colour.blue << ")";
        }
        seen = text.str();
        return all;
    }
};

} // namespace wardex_testing
