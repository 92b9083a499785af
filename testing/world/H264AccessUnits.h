// The access units of an H.264 elementary stream file, as a camera sends
// them; empty when the file cannot be read. Header only: the target links
// libavformat.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace wardex_testing {

inline std::vector<std::vector<uint8_t>> h264AccessUnits(const std::string& path)
{
    std::vector<std::vector<uint8_t>> units;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return units;
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(input, packet) >= 0) {
        units.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return units;
}

} // namespace wardex_testing
