// Playback or download of one recorded file on a connection of its own.
#pragma once

#include "CRealPlay.h"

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
    void NetworkDisconnect() override;
    void CheckNodataTimeout() override {}

private:
    int SendControl(int type, uint32_t value);
    void NotifyEnd();

    QD_PLAYBACK_FILE_INFO m_fileInfo;
    std::atomic<int> m_lastOptionType{0};
    bool m_download = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
};

}  // namespace netaccess_zul
