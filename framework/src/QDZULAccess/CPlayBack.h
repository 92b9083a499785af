// Playback or download of one recorded file on a connection of its own.
#pragma once

#include "CRealPlay.h"

#include <chrono>
#include <deque>

namespace netaccess_zul {

class CPlayBack : public CRealPlay {
public:
    explicit CPlayBack(IAccessEvent* sink);
    ~CPlayBack() override;

    void SetDownloadType(bool) { m_download = true; }
    bool IsDownload() const { return m_download; }
    void SetStop(bool stop) { m_stop.store(stop); }
    bool IsPlayBackReady() const { return m_ready.load(); }
    int LastOptionType() const { return m_lastOptionType.load(); }
    const QD_PLAYBACK_FILE_INFO& FileInfo() const { return m_fileInfo; }

    int StartPlayBack(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file);
    int PlayBackDownload(QD_PLAYBACK_FILE_INFO* file);
    int PlayBackStart(QD_PLAYBACK_FILE_INFO* file);
    int PlayBackOption(PLAYBACK_OPTION* option);

    int PlayBackPause(int on);
    int PlayBackFastReverseSpeed(int n);
    int PlayBackFastForwardSpeed(int n);
    int PlayBackSpeed(unsigned char n);
    int PlayBackByFrameReverse(int n);
    int PlayBackByFrameForward(int n);
    int PlayBackByFrame();
    int PlayBackSeek(int position);

    void Repetition() override;
    int ProcessCMD(ARG_CMD* header, char* body) override;
    // The device answers a seek in the stream, after the frames of the
    // position it leaves that it had sent already: those frames are
    // dropped, so the pictures of the new position follow at once instead
    // of after the backlog (seconds of it when the reading was held back).
    int ProcessAVStream(ARG_STREAM* header, char* data) override;
    void NetworkDisconnect() override;
    void CheckNodataTimeout() override {}

private:
    using SteadyClock = std::chrono::steady_clock;

    int SendControl(int type, uint32_t value);
    void NotifyEnd();
    // Options sent and their answers, in the order the device answers them.
    void OptionSent(int type);
    void OptionUnsent();
    void OptionAnswered();

    // A device that never answers a seek does not lose the stream.
    static constexpr std::chrono::milliseconds kSeekAnswerWait{3000};
    ThreadLib::ThreadMutex m_optionsMutex;
    std::deque<int> m_optionsUnanswered;
    int m_seeksUnanswered = 0;
    SteadyClock::time_point m_lastSeekSent;

    QD_PLAYBACK_FILE_INFO m_fileInfo;
    std::atomic<int> m_lastOptionType{0};
    bool m_download = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
};

}  // namespace netaccess_zul
