// A display fed frame by frame: opened from the stream header, reopened
// when the video codec changes (the sound stays as it was), and holding
// pictures back after the player asks for a key frame until one arrives.
// Audio frames go on to the player meanwhile: they need no key frame.
#pragma once

#include "QDDisplay.h"

class QdStreamDisplay : public QDDisplay {
public:
    int OpenCodec(__tagQdCodecContext* codec) override;
    int StartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int InputData(__tagQdDataParam* data) override;
    int StopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int CloseCodec() override;
    int PlayerCtrl(__tagQdPlayBackCtrl* control) override;
    int OpenSound() override;
    int CloseSound() override;

    int ResetPlayer(_AV_STREAM_INFO* info);
    // True for a frame decoding can start at again: one that carries a
    // parameter set, a key frame, an intra picture or a recovery point in
    // any NAL unit.
    bool FindNextKeyFrame(const __tagQdDataParam* data) const;

    // The stream information the player was (or will be) opened with.
    const _AV_STREAM_INFO& StreamInfo() const { return m_streamInfo; }
    bool WaitingForKeyFrame() const { return m_waitKeyFrame; }

private:
    void TrackStream(const __tagQdStreamHeader& header);
    void ContinuePosition(uint32_t timeStamp);

    // The first video frame's stamp: a reopened player reports positions
    // from the time its predecessor had reached.
    bool m_haveFirstStamp = false;
    uint32_t m_firstStamp = 0;
    uint32_t m_startTime = 0;
    long m_speedStep = 0;
    bool m_soundOpen = false;
};
