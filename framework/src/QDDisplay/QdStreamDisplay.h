// A display fed frame by frame: opened from the stream header, reopened
// when the video codec changes, and holding frames back after the player
// asks for a key frame until one arrives.
#pragma once

#include "QDDisplay.h"

class QdStreamDisplay : public QDDisplay {
public:
    int OpenCodec(__tagQdCodecContext* codec) override;
    int StartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int InputData(__tagQdDataParam* data) override;
    int StopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int CloseCodec() override;

    int ResetPlayer(_AV_STREAM_INFO* info);
    bool FindNextKeyFrame(const __tagQdDataParam* data) const;

    // The stream information the player was (or will be) opened with.
    const _AV_STREAM_INFO& StreamInfo() const { return m_streamInfo; }
    bool WaitingForKeyFrame() const { return m_waitKeyFrame; }
};
