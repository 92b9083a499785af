// Live stream channel: one connection per stream, the stream description
// first, then media packets.
#pragma once

#include "CNetAccess.h"

#include <array>
#include <memory>

namespace netaccess_zul {

class CRealPlay : public CNetAccess {
public:
    explicit CRealPlay(IAccessEvent* sink);
    ~CRealPlay() override;

    virtual int StartRealPlay(_QD_CLIENTINFO* record);
    int RequestAVStream();
    int CloseRealPlay();
    bool IsPlayBack() const { return m_playBack; }
    bool IsStreamRunning() const { return m_streamRunning.load(); }
    // Null until the device sent a description.
    _QD_STREAM_INFO* GetStreamInfo() { return m_streamInfo.get(); }
    int GetStreamInfo(ARG_CMD* header, char* body, _QD_STREAM_INFO& info);

    void Repetition() override;
    int ProcessCMD(ARG_CMD* header, char* body) override;

    void SetConnectWaitTime(unsigned ms) { m_connectWaitMs = ms; }

protected:
    void HandleLiveReply(ARG_CMD* header, char* body);

    bool m_playBack = false;
    std::atomic<bool> m_streamRunning{false};
    std::unique_ptr<_QD_STREAM_INFO> m_streamInfo;
    std::array<uint8_t, 28> m_videoDescription{};
    std::array<uint8_t, 28> m_audioDescription{};
    unsigned m_connectWaitMs = 3000;
};

}  // namespace netaccess_zul
