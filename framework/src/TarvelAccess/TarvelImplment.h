// The protocol engine of one device context: one TCP connection to the
// forwarding service, the requests sent on it, the pending table with its
// expiry, the synchronous wait slot and the receive loop that reassembles,
// dispatches and answers the host through its callbacks.
#pragma once

#include "MessageParam.h"

#include <qd/QdAccessPlugin.h>
#include <qd/QdEvents.h>

#include <libNetwork/TcpClient.h>

#include <TarvelProtocol/Http.h>

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/Semphore.h>
#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadMutex.h>

#include <tinyxml.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netaccess_tarvel {

class Datapusher;
class Datastatus;
class KeyManage;
class ThreadpoolImp;
class Users;

// Every byte as two upper-case hex digits and a blank (debugging aid).
std::string byte2hex(const char* data, int length);

class TarvelImplment : public ThreadLib::TaskObject {
public:
    static int TarvelImplmentInit();
    static int TarvelImplmentRelease();

    // Time-outs of the wait slot (milliseconds).
    static constexpr int kLoginWaitMs = 30000;
    static constexpr int kWriteWaitMs = 10000;
    static constexpr int kDeviceWriteWaitMs = 30000;
    static constexpr int kPictureWaitMs = 50000;
    static constexpr int kEMapPictureWaitMs = 30000;
    // Seconds a record may stay pending; searches get longer.
    static constexpr int kExpirySeconds = 30;
    static constexpr int kSearchExpirySeconds = 60;
    static constexpr long kHeartbeatSeconds = 7;
    // Three heartbeat periods without any packet: the server is silent.
    static constexpr long kSilenceSeconds = 3 * kHeartbeatSeconds;
    static constexpr long kLiveStartSeconds = 25;
    static constexpr int kMaxCredentialLength = 64;

    TarvelImplment();
    ~TarvelImplment() override;

    // Connection and sending.
    int Connect(const std::string& address, int port, const std::string& serverKey, int vendor);
    int DisConnect();
    int ReleasePusher();
    int SendData(const char* data, int length);
    int SetThreadStart();
    int SetThreadFinish();

    // Sequence numbers and pending table.
    unsigned int GetSeqNum();
    int InsertMsg(unsigned int seq, const __TagMessgeParm& record);
    int DelMsg(unsigned int seq);
    bool ExistMsg(unsigned int seq);
    __TagMessgeParm GetMsg(unsigned int seq);
    int CheckDelay();
    int DelayCallBack(unsigned int seq, const __TagMessgeParm& record);

    // Events.
    int SetEventCallback(QdEventCallback callback, void* user);
    int StartEvent();
    int StopEvent();
    int SetAutoConnect(int on);

    // Login, logout and heartbeat.
    int Login(const std::string& userName, const std::string& password);
    int JoinSession(const std::string& userName, const std::string& password);
    int Logout();
    int SendHeartBeat();
    int SendHeardHit();

    // Receive side.
    void OnTaskRuning() override;
    // Bytes received elsewhere (a data event): appended to the cache, then
    // its whole packets handled.
    int DealWithData(const char* data, int length);
    int SetCacheData(const char* data, int length);
    // Empties the cache and reads again (a new connection).
    void ResetReceive();

    // Configuration.
    int GetServerParam(int type, const std::string& serverKey, __tagQdServerInfo* servers, int count,
                       QdResultCallback callback, void* user);
    int GetUserParam(int type, const std::string& serverKey, QdResultCallback callback, void* user);
    int GetChannelRightsParam(int type, const std::string& serverKey, __tagQdUserChannelRights* rights, int count,
                              QdResultCallback callback, void* user);
    int GetViewGroupParam(int type, __tagQdViewGroupInfo* info, const std::string& serverKey,
                          QdResultCallback callback, void* user);
    int GetViewGroupData(int type, const std::string& serverKey, __tagQdViewGroupInfo* info,
                         QdResultCallback callback, void* user);
    int SetViewGroupData(int type, const std::string& serverKey, __tagQdViewGroup* group, QdResultCallback callback,
                         void* user);
    int GetDevice(int type, const std::string& serverKey, QdResultCallback callback, void* user);
    int AddStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user);
    int UpdateStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user);
    int DelStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user);
    int AddChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback,
                           void* user);
    int UpdateChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback,
                              void* user);
    int DelChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback,
                           void* user);
    int AddDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                  int channelCount, QdResultCallback callback, void* user);
    int UpdateDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                     int channelCount, QdResultCallback callback, void* user);
    int DelDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                  int channelCount, QdResultCallback callback, void* user);
    int AddArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback, void* user);
    int UpdateArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback, void* user);
    int DeleteArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback, void* user);
    int GetEMapInfo(int type, const std::string& serverKey, __tagQdUserEMapInfo* maps, QdResultCallback callback,
                    void* user);
    int SetEMapInfo(int type, const std::string& serverKey, __tagQdUserEMapInfo* maps, QdResultCallback callback,
                    void* user);
    int SearchHistoryAlarm(int type, const std::string& serverKey, __tagQdSearchAlarmParam* search,
                           QdResultCallback callback, void* user);
    int UploadEMapPicture(__tagQdEMapInfo* maps, int count);

    // Live stream.
    int RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user);
    int RealPlayStop();
    int RealPlayStopIn();
    int PtzControl(const std::string& serverKey, __tagQdChannelContext* channel, __tagQdPtzParam* command);

    // Recordings.
    int SearchRecord(__tagQdChannelParam* channel, const std::string& serverKey, __tagQdSearchRecordParam* search,
                     QdRecordCallback callback, void* user);
    int PlaybackRecord(__tagQdChannelContext* channel, const __tagQdPlayBackParam* play, QdDataCallback callback,
                       void* user);
    int DownloadRecord(__tagQdChannelContext* channel, __tagQdPlayBackParam* play, QdDataCallback callback,
                       void* user);
    int PlaybackStop(const std::string& serverKey, __tagQdChannelContext* channel);
    int DownloadStop(const std::string& serverKey, __tagQdChannelContext* channel);
    int SetPlaybackPositionCallback(__tagQdChannelContext* channel, const __tagQdPlayBackCtrl* control,
                                    QdPositionCallback callback, void* user);
    int PlaybackCtrl(const std::string& serverKey, __tagQdChannelContext* channel, __tagQdPlayBackCtrl* control);
    int ManualRecord(__tagQdChannelParam* channel, const std::string& serverKey);

    // Pictures.
    int DownloadPicture2(__tagQdRecordElementParam* elements, int count);
    int StopDownloadPicture();
    int DownloadEMapPicture(__tagQdEMapInfo* maps, int count);

    // State a test looks at.
    unsigned int SeqNum();
    void SetSeqNum(unsigned int seq);
    size_t PendingCount();
    bool IsLogin() const { return m_islogin; }
    bool Running() const { return m_threadrun; }
    int CacheSize() const { return m_cachesize; }
    int CacheLength() const { return m_cachelen; }
    int PlaybackState() const { return m_playbackstate; }
    bool HasPusher();
    unsigned int Id() const { return m_id; }

private:
    struct WaitSlot;

    int ConnectIn();
    int DisConnectIn();
    bool Connected();

    // Wait slot, tagged with the operation (and its sequence number, 0 for
    // none) so that only its own answer, pictures or time-out end it.
    void ArmWait(int kind, unsigned int seq);
    void DisarmWait();
    int WaitResult(int ms);
    bool WaitMatches(int kind, unsigned int seq);
    // Sets the armed operation's result and wakes it; false when another
    // operation (or none) waits.
    bool ReleaseWait(int kind, unsigned int seq, int result);
    void SetWaitResult(int kind, unsigned int seq, int result);
    int WaitingResult();

    // Request helpers.
    unsigned int RegisterPending(int kind, int reqtype, void* callback, void* user);
    unsigned int FreeSeqNum();
    bool TokenFor(const std::string& serverKey, std::string* token);
    int SendEncoded(const std::vector<char>& buffer, int length, const char* encoderName);
    int SendRequest(unsigned int seq, const std::vector<char>& buffer, int length, const char* encoderName);
    int SendWrite(int kind, int type, int waitMs, const char* operation, QdResultCallback callback, void* user,
                  size_t bufferSize, const std::function<int(unsigned int, char*, int)>& encode);
    int SendTokenQuery(int kind, int type, const std::string& serverKey, const char* operation,
                       QdResultCallback callback, void* user, size_t bufferSize, int waitMs,
                       const std::function<int(const std::string&, unsigned int, char*, int)>& encode);

    // Receive side. The loop reads the socket itself, straight into the
    // cache behind the bytes not yet consumed, and handles every whole
    // packet where it lies: a frame goes from there to the data callback
    // without a copy.
    void ReadSocket(libnetwork::TcpClient* client);
    // Room for wanted bytes behind the unconsumed ones, moving them to the
    // front or growing the cache; false when the cache cannot hold them.
    bool MakeRoom(int wanted);
    // Handles the whole packets of the cache and drops them from it.
    void ConsumeCache();
    // Handles the whole packets at the front of buffer: the bytes used, or -1
    // once a packet cannot be framed (nothing more is read then).
    int ConsumePackets(const char* buffer, int available, long deadline);
    // On the loop's own thread, once it was asked to end.
    bool StopAsked() const;
    // What the packet begun in the cache still lacks, as far as its header
    // tells; 0 when it does not tell.
    int MissingBytes();
    void HandlePacket(const char* packet, const tarvelprotocol::HttpHead& head);
    void BreakFraming(const char* packet, int available, int headerLength);
    // Tells the stall watchdog about the frames of this read.
    void FlushFrames();
    void OnPeerClosed();
    void CheckSilence();
    void SkipOwnPause();
    void RaiseEvent(int type, void* data, int third);
    int DealWithAll(TiXmlDocument* response, const char* packet, int headerLength, int packetLength);
    int DealWithRespResult(TiXmlDocument* response, int kind, bool synchronous);

    // Answers.
    int DealWithLogin(TiXmlDocument* answer, const char* packet, int headerLength);
    int DealWithLogout(TiXmlDocument* answer);
    int DealWithHeartBeat(TiXmlDocument* answer);
    int DealWithGetServerParam(TiXmlDocument* answer);
    int DealWithGetDevice(TiXmlDocument* answer);
    int DealWithGetUser(TiXmlDocument* answer);
    int DealWithGetChannelRightsInfo(TiXmlDocument* answer);
    int DealWithGetViewGroup(TiXmlDocument* answer);
    int DealWithGetViewGroupData(TiXmlDocument* answer);
    int DealWithSetViewGroupData(TiXmlDocument* answer);
    int DealWithWriteAnswer(TiXmlDocument* answer, int kind, const char* name, bool secondLine);
    int DealWithGetEMapInfo(TiXmlDocument* answer);
    int DealWithSetEMapInfo(TiXmlDocument* answer);
    int DealWithSearchHistoryAlarm(TiXmlDocument* answer);
    int DealWithStartRealplay(TiXmlDocument* answer);
    int DealWithStopRealplay(TiXmlDocument* answer);
    int DealWithStreamData(const char* body, int length);
    int CheckRealplayDelay();
    int DealWithSearchRecord(TiXmlDocument* answer, const char* records, int length);
    int DealWithMediaAnswer(TiXmlDocument* answer, const char* name);
    int DealWithPlaybackCtrl(TiXmlDocument* answer);
    int DealWithManualRecord(TiXmlDocument* answer);
    int DealWithPictureData(const char* body, int length);
    int DealWithEMapPictureData(const char* body, int length);
    int DealWithDownloadPicture(TiXmlDocument* answer);
    int DealWithNotification(TiXmlDocument* answer);
    int DealWithNotificationContent(TiXmlDocument* answer);
    int SendMessageReq();

    // Query answers share their frame: result code, pending entry, callback.
    // Only a record of the answer's kind (or its sibling) is taken.
    bool BeginQueryAnswer(TiXmlDocument* answer, const char* handler, int kind, int sibling, int* code,
                          unsigned int* seq, __TagMessgeParm* record);
    void FinishQueryAnswer(unsigned int seq, const __TagMessgeParm& record, int code, __tagQdCallbackData* data);
    int StartMedia(int kind, __tagQdChannelContext* channel, const __tagQdPlayBackParam* play,
                   QdDataCallback callback, void* user);
    void AttachPusher(__tagQdChannelContext* channel, QdDataCallback callback, void* user);
    int DownloadPictures(int kind, void* elements, int count, int waitMs);
    int WritePicture(int kind, const char* body, int length);
    std::string Token();

    std::string m_ip;
    int m_port = 0;
    std::string m_username;
    std::string m_password;
    std::string m_tokenext;
    std::atomic<Datapusher*> m_datapusher{nullptr};
    // Held while the receive loop uses the pusher and while it is taken
    // away: a request sent after a stop starts the loop again, and that
    // loop must not push into a pusher being deleted.
    std::mutex m_pushermutex;
    Datastatus* m_datastatus = nullptr;
    std::unique_ptr<libnetwork::TcpClient> m_tcpclient;
    std::atomic<int> m_operator{OPERATOR_NONE};
    std::atomic<int> m_result{-1};
    std::unique_ptr<WaitSlot> m_wait;
    std::atomic<bool> m_notifyenable{true};

    __tagQdChannelContext* m_livechannel = nullptr;
    QdDataCallback m_datacbfun = nullptr;
    void* m_datauser = nullptr;
    std::mutex m_picmutex;
    __tagQdRecordElementParam* m_picbuffer = nullptr;
    int m_piclength = 0;
    __tagQdEMapInfo* m_emapbuffer = nullptr;
    int m_emaplength = 0;

    // Bytes received and not yet consumed: m_cachelen of them from
    // m_cachebegin on; the cache holds m_cachesize bytes.
    std::vector<char> m_cache;
    int m_cachebegin = 0;
    int m_cachelen = 0;
    int m_cachesize = 0;
    int m_autoconnect = 0;
    std::atomic<bool> m_islogin{false};
    std::atomic<bool> m_threadrun{false};
    std::atomic<long> m_lastheartbeat;
    std::atomic<bool> m_livechecked{true};
    std::atomic<long> m_livetime;
    int m_vendor = 0;
    QdEventCallback m_eventcbfun = nullptr;
    void* m_eventuser = nullptr;

    std::map<unsigned int, __TagMessgeParm> m_msgmap;
    std::map<std::string, __TagMessgeParm> m_playbacks;
    ThreadLib::ReadWriteMutex m_playbacklock;

    ThreadLib::ThreadMutex m_cbmutex;
    std::mutex m_netmutex;
    std::mutex m_msgmutex;
    std::mutex m_seqmutex;
    std::mutex m_heartmutex;
    std::mutex m_threadmutex;
    std::atomic<std::thread::id> m_loopthread{};

    ThreadpoolImp* m_threadpool;
    KeyManage* m_keymng;
    Users* m_users;
    unsigned int m_testnum;
    unsigned int m_seqnum = 1;
    unsigned int m_id;
    std::atomic<int> m_playbackstate{0};

    // Connection state the receive side keeps.
    std::atomic<long> m_lastreceive;
    bool m_silencereported = false;
    // Steady milliseconds of the receive loop's last pass, on its thread.
    int64_t m_lastpassms = 0;
    std::atomic<bool> m_readbroken{false};
    std::atomic<bool> m_peerclosed{false};
    bool m_mediastarted = false;
    long m_lastexpiry = 0;

    static unsigned int m_staticid;
    static unsigned int m_statictestnum;
};

} // namespace netaccess_tarvel
