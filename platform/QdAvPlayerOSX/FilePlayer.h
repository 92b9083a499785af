// A player that reads a recorded file itself and shows it at its own pace
// (times the speed), once playing has started.
#pragma once

#include "Player.h"
#include "VideoDecoder.h"

#include <string>

namespace avplayer {

class FilePlayer : public Player {
public:
    ~FilePlayer() override;
    // Opens the file and the decoder of its first video stream.
    bool open(const std::string& path);

    bool isStream() const override { return false; }
    int resetBuffer() override;

protected:
    bool work(std::unique_lock<std::mutex>& lock) override;

private:
    InputFormatPtr m_input;            // worker only after open
    int m_streamIndex = -1;
    AVRational m_timeBase{1, 1000};
    VideoDecoder m_decoder;
    PacketPtr m_packet;
    bool m_atEnd = false;
};

} // namespace avplayer
