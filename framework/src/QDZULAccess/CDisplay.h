// Delivery stage of one stream: takes frames from its queue on a thread of
// its own and calls the stream's callbacks, the stream header first. For a
// download it also measures frame and bit rate, reports the bytes delivered
// and, once receiving has finished and the queue is empty, the end.
#pragma once

#include "CDataQueue.h"
#include "IAccessEvent.h"

#include <ThreadLib/Thread.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace netaccess_zul {

class CDisplay : public ThreadLib::Thread {
public:
    // The session receives the stage's events (12 end of a download, 13 progress).
    explicit CDisplay(IAccessEvent* session);
    ~CDisplay() override;

    void setIndexid(int index) { m_index = index; }
    void setRealPlayId(int handle) { m_handle = handle; }
    void setAvdataCallbackFun(QdNetStreamDataCallback callback, void* user);
    void setPlaybackCallbackFun(QdNetStreamDataCallback callback, void* user);
    void setDownloadCallbackFun(QdNetStreamDataCallback callback, void* user);
    void setSreamQueue(CDataQueue* queue) { m_queue = queue; }
    void setStreamInfo(const _QD_STREAM_INFO* info);
    void setRecordFileName(const char* name) { m_recordFileName = name != nullptr ? name : ""; }
    void setDownload(bool on) { m_download.store(on); }
    void setRecvFinished(bool on) { m_recvFinished.store(on); }

    int startDisplay();
    void stopDisplay();
    int getBitStreamInfo(unsigned long* bitRate, unsigned long* frameRate, unsigned long* unused1,
                         unsigned long* unused2);
    int setPlaySpeed(long) { return -1; }
    int startDownload() { return -1; }

    // Time of day in milliseconds.
    static uint64_t GetNowTime();

    void Repetition() override;

private:
    void DeliverHeader();
    void DeliverToViewer(__tagDataParam& item);
    void DeliverToDownload(__tagDataParam& item);
    void CountVideo(int length);
    uint16_t StoredFrameRate() const;

    int m_index = -1;
    int m_handle = 0;
    IAccessEvent* m_session;
    std::atomic<bool> m_running{false};
    QdNetStreamDataCallback m_liveCallback = nullptr;
    void* m_liveUser = nullptr;
    QdNetStreamDataCallback m_playbackCallback = nullptr;
    void* m_playbackUser = nullptr;
    QdNetStreamDataCallback m_downloadCallback = nullptr;
    void* m_downloadUser = nullptr;
    CDataQueue* m_queue = nullptr;
    _QD_STREAM_INFO m_info;
    bool m_headerMark = true;
    // Statistics window of a download.
    uint64_t m_windowStart;
    uint64_t m_frames = 0;
    uint64_t m_kilobits = 0;
    std::atomic<int> m_frameRate{0};
    std::atomic<int> m_bitRate{0};
    bool m_valid = false;
    std::atomic<bool> m_download{false};
    std::atomic<bool> m_recvFinished{false};
    unsigned long m_bytesDelivered = 0;
    std::string m_recordFileName;
};

}  // namespace netaccess_zul
