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
    // Null until the device sent a description. The record is rewritten by
    // the receive thread: other threads take a copy with CopyStreamInfo.
    _QD_STREAM_INFO* GetStreamInfo();
    // False (out untouched) until the device sent a description.
    bool CopyStreamInfo(_QD_STREAM_INFO& out) const;
    int GetStreamInfo(ARG_CMD* header, char* body, _QD_STREAM_INFO& info);

    void Repetition() override;
    int ProcessCMD(ARG_CMD* header, char* body) override;

    void SetConnectWaitTime(unsigned ms) { m_connectWaitMs = ms; }

protected:
    void HandleLiveReply(ARG_CMD* header, char* body);
    // Fills the description from a reply, then swaps it in under m_streamInfoMutex.
    void StoreStreamInfo(ARG_CMD* header, char* body);

    bool m_playBack = false;
    std::atomic<bool> m_streamRunning{false};
    mutable ThreadLib::ThreadMutex m_streamInfoMutex;
    std::unique_ptr<_QD_STREAM_INFO> m_streamInfo;
    std::array<uint8_t, 28> m_videoDescription{};
    std::array<uint8_t, 28> m_audioDescription{};
    unsigned m_connectWaitMs = 3000;
};

}  // namespace netaccess_zul
