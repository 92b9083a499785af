// A fisheye picture made the way the test world makes its fisheye camera
// (ffmpeg's v360 from an equirectangular scene), and v360's own renders of
// views of it: the references the player's dewarping is held to.
#pragma once

#include "FisheyeCamera.h"
#include "FisheyeLens.h"
#include <TestPaths.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fisheye_test {

// One folder per test process: tests that run at once make pictures of
// the same names.
inline std::string workDir()
{
    std::string parent = testing_support::workDir() + "/fisheye";
    mkdir(parent.c_str(), 0755);
    std::string dir = parent + "/" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    return dir;
}

inline bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 4:2:0 picture held with its planes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame{nullptr, [](AVFrame* f) { av_frame_free(&f); }};

    bool wrap()
    {
        size_t luma = static_cast<size_t>(width) * height;
        size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
        if (bytes.size() != luma + 2 * chroma)
            return false;
        frame.reset(av_frame_alloc());
        frame->format = 0;   // AV_PIX_FMT_YUV420P
        frame->width = width;
        frame->height = height;
        frame->data[0] = bytes.data();
        frame->data[1] = bytes.data() + luma;
        frame->data[2] = bytes.data() + luma + chroma;
        frame->linesize[0] = width;
        frame->linesize[1] = (width + 1) / 2;
        frame->linesize[2] = (width + 1) / 2;
        return true;
    }
};

// A textured 180-degree fisheye picture (ffmpeg's testsrc2 scene), written
// as raw 4:2:0 to path.
inline bool makeFisheye(int width, int height, const std::string& path)
{
    char command[512];
    std::snprintf(command, sizeof(command),
                  "ffmpeg -hide_banner -nostdin -y -f lavfi -i testsrc2=size=2048x1024:rate=1 -frames:v 1 "
                  "-vf v360=input=e:output=fisheye:h_fov=180:v_fov=180:w=%d:h=%d,gblur=sigma=2 -pix_fmt yuv420p -f rawvideo %s",
                  width, height, path.c_str());
    return run(command);
}

inline std::unique_ptr<Picture> loadFisheye(int width, int height)
{
    std::string path = workDir() + "/fisheye-" + std::to_string(width) + "x" + std::to_string(height) + ".yuv";
    auto picture = std::make_unique<Picture>();
    picture->width = width;
    picture->height = height;
    if (!makeFisheye(width, height, path))
        return nullptr;
    picture->bytes = readAll(path);
    if (!picture->wrap())
        return nullptr;
    return picture;
}

// v360's render (RGB, 3 bytes a pixel) of the camera's view of the raw
// 4:2:0 fisheye picture at source. v360 has no band off its equator, so a
// panorama's band is cut from a taller render that reaches as far both
// ways; empty when the band's rows do not fall on whole rows of it.
inline std::vector<uint8_t> v360View(const std::string& source, int pictureWidth, int pictureHeight,
                                     const avplayer::FisheyeCamera& camera, int width, int height)
{
    bool flat = camera.projection == avplayer::FisheyeCamera::Projection::Perspective;
    double verticalFov = camera.verticalFov;
    int renderHeight = height;
    int top = 0;
    if (!flat && camera.latitude != 0.0) {
        double half = std::fabs(camera.latitude) + camera.verticalFov / 2.0;
        double tall = height * half / (camera.verticalFov / 2.0);
        double above = (camera.latitude - camera.verticalFov / 2.0 + half) / (2.0 * half) * tall;
        if (std::fabs(tall - std::lround(tall)) > 1e-4 || std::fabs(above - std::lround(above)) > 1e-4)
            return {};
        verticalFov = 2.0 * half;
        renderHeight = static_cast<int>(std::lround(tall));
        top = static_cast<int>(std::lround(above));
    }
    std::string target = source + ".view.rgb";
    char command[1024];
    std::snprintf(command, sizeof(command),
                  "ffmpeg -hide_banner -nostdin -y -f rawvideo -pix_fmt yuv420p -s %dx%d -i %s -vf "
                  "v360=input=fisheye:ih_fov=180:iv_fov=180:output=%s:h_fov=%.6f:v_fov=%.6f:yaw=%.6f:pitch=%.6f:"
                  "roll=%.6f:rorder=rpy:w=%d:h=%d,format=rgb24,crop=%d:%d:0:%d -f rawvideo %s",
                  pictureWidth, pictureHeight, source.c_str(), flat ? "flat" : "e", camera.horizontalFov,
                  verticalFov, camera.yaw, camera.pitch, camera.roll, width, renderHeight, width, height, top,
                  target.c_str());
    if (!run(command))
        return {};
    std::vector<uint8_t> rgb = readAll(target);
    std::remove(target.c_str());
    return rgb;
}

// How far a drawn view (0x00RRGGBB pixels) is from a reference, over the
// pixels whose ray is well inside the lens (v360 leaves the rest
// undefined).
struct Difference {
    double mean = 0.0;          // mean absolute difference per colour channel
    double farShare = 0.0;      // share of pixels with a channel off by more than 48
    size_t compared = 0;
};

inline Difference compare(const std::vector<uint32_t>& drawn, const std::vector<uint8_t>& reference,
                          const avplayer::FisheyeCamera& camera, int width, int height)
{
    Difference result;
    if (reference.size() != static_cast<size_t>(width) * height * 3 || drawn.size() * 3 != reference.size())
        return result;
    double total = 0.0;
    size_t far = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            double ray[3];
            avplayer::FisheyeLens::ray(camera, column, row, width, height, ray);
            // Within 88 degrees of the axis.
            if (ray[2] < std::sin(2.0 * 3.14159265358979 / 180.0))
                continue;
            size_t i = static_cast<size_t>(row) * width + column;
            uint32_t pixel = drawn[i];
            int channels[3] = {static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255),
                               static_cast<int>(pixel & 255)};
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(channels[c] - reference[i * 3 + static_cast<size_t>(c)]);
                total += d;
                worst = std::max(worst, d);
            }
            if (worst > 48)
                ++far;
            ++result.compared;
        }
    }
    if (result.compared > 0) {
        result.mean = total / (3.0 * result.compared);
        result.farShare = static_cast<double>(far) / result.compared;
    }
    return result;
}

} // namespace fisheye_test
