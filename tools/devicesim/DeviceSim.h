// A device of the maker's protocol on loopback, for tests and the test world:
// challenge and DES login, heartbeats, scripted replies per command code,
// live streams from an H.264 clip per channel and stream type (with a tone
// as G.711 sound when asked), playback and download of a file catalogue
// (paced files obey pause, speed, frame steps and seek), alarm pushes, and
// faults on command.
#pragma once

#include "ConfigTables.h"
#include "H264Clip.h"
#include "SoundClip.h"
#include "ToneSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devicesim {

struct ScriptedReply {
    uint16_t status = 0;
    uint32_t elementSize = 0;
    uint32_t count = 0;
    std::vector<char> body;  // sent as given, whatever the header says
};

struct ReceivedPacket {
    int connection = 0;
    std::vector<char> header;  // the 32 header bytes as received
    uint16_t kind = 0;
    uint16_t mark = 0;
    uint16_t code = 0;
    uint32_t sessionId = 0;
    uint32_t elementSize = 0;
    uint32_t count = 0;
    std::vector<char> body;
};

enum class LoginMode {
    Normal,
    NoSerialReply,  // never answers the challenge request
    ShortSerial,    // answers it with 4 bytes
    NoLoginReply,   // answers the challenge, never the login
};

// One recorded file of the device's catalogue: listed by a record search
// (0x0050) whose range it overlaps, and played by a playback or download
// request that names its file number.
struct Recording {
    uint8_t channel = 0;
    uint16_t recordType = 1;
    uint32_t fileNumber = 0;
    uint32_t start = 0;   // device time base
    uint32_t stop = 0;
    uint32_t further = 0;
    std::string name;
    int frames = 10;      // frames sent when it is played
    // Plays its listed length (stop - start) at the clip's pace, with sound,
    // time stamps in ms from the file's start, and obeys pause, speed, frame
    // steps and seek; `frames` is then not used.
    bool paced = false;
};

enum class Fault {
    DropAll,         // closes every connection now
    DropCommand,     // closes the command connections only
    DropStreams,     // closes the live, playback and download connections only
    Silent,          // stops reading and sending; connections stay open
    Resume,          // ends Silent
    ShortReply,      // the next scripted reply: half its body, then the connection closes
    MalformedReply,  // the next scripted reply goes out with an unknown packet kind
};

// What a configuration command meets instead of its normal answer.
struct CommandFault {
    enum Kind {
        None,
        Refuse,  // status only, with this status
        Short,   // the reply's elements cut to `bytes`, and its element size with them
        Silent,  // no answer at all
    } kind = None;
    uint16_t status = 1;
    uint32_t bytes = 0;
};

// How the upgrade sink answers once a firmware file has come in whole.
enum class UpgradeReply {
    Accept,  // a 32-byte header 0x2002 with status 0
    Refuse,  // the same with upgradeRefuseStatus
    Close,   // closes the connection without a reply
    Silent,  // keeps the connection open and says nothing
    Short,   // 8 bytes of an accepting header, then closes
};

// The answer to the device information read (0x2003).
struct DeviceInfoSetting {
    uint8_t deviceType = 0;
    uint8_t modelCode = 7;
    std::string modelText = "QD_IPC_M7";
    std::string chipName = "HI3516A";
    std::string sensorName = "IMX178";
};

// One firmware upload as the sink saw it.
struct UpgradeRecord {
    ReceivedPacket header;     // the 0x2002 request (its body is not kept)
    uint64_t bytes = 0;        // file bytes received
    uint64_t checksum = 0;     // Fnv1a of those bytes
    bool complete = false;     // every announced byte came
};

struct DeviceSettings {
    // A loopback address of 127.0.0.0/8: devices told apart by address, as
    // on a real network, each listen on one of their own.
    std::string listenAddress = "127.0.0.1";
    std::string user = "admin";
    std::string password = "123456";
    uint8_t serial[8] = {0x5A, 0x13, 0x77, 0x01, 0xC4, 0x9E, 0x20, 0x6B};
    uint32_t sessionId = 0x00C0FFEE;
    uint16_t refuseStatus = 0x0102;
    bool answerHeartbeats = true;
    uint16_t liveStatus = 0;
    uint16_t playbackStatus = 0;
    uint16_t controlStatus = 0;
    int liveFps = 25;       // 0: as fast as the link takes them
    int liveFrames = -1;    // -1: loop the clip until the link closes
    int playbackFps = 0;    // 0: as fast as the link takes them
    int playbackFrames = -1;  // -1: the whole clip once
    // What a stream describes when its clip's parameter set does not say
    // (made-up frames, clips without one).
    uint16_t width = 1920;
    uint16_t height = 1080;
    uint16_t frameRate = 25;
    // Reported by the channel scope (0x1100); live requests for channels
    // without a clip of their own play the common clip.
    int channels = 1;
    // Sound: described as audioCodec unless describeAudio is false, and sent
    // as one audio frame after every picture when sendAudio is set (a tone
    // of the channel's pitch).
    bool describeAudio = true;
    bool sendAudio = false;
    uint8_t audioCodec = 0x11;
    AudioLaw audioLaw = AudioLaw::Alaw;
    uint16_t audioSampleRate = 8000;
    // Sound from a file in place of the tone (its codec replaces
    // audioCodec), as much of it after each picture as that picture's
    // period lasts.
    SoundClip soundClip;
    // Above 0: each live or paced frame leaves up to this many ms before or
    // after its due time, as a network's jitter shows it.
    int jitterMs = 0;
    // Above 0: frames are made up instead of taken from the clip, this
    // many bytes each, starting with the CLOCK_MONOTONIC time of their send
    // in nanoseconds (u64); every liveFps-th frame has frame type 0.
    uint32_t syntheticFrameSize = 0;
    // Live clips show the device's clock: a live stream starts at a whole
    // second of CLOCK_MONOTONIC with the clip's frame of that second, the
    // clip's seconds taken in turn (second S at S modulo the clip's
    // length), so a picture tells when its frame was due to leave the
    // device. The clip holds whole seconds.
    bool liveClock = false;
    // Element size of the record search replies (the client reads 164 bytes
    // of each; a smaller size plays a device that answers short).
    uint32_t recordElementSize = 164;
    DeviceInfoSetting deviceInfo;
    UpgradeReply upgradeReply = UpgradeReply::Accept;
    uint16_t upgradeRefuseStatus = 1;
};

// 64-bit FNV-1a, continued from `hash` (start with kFnvStart).
constexpr uint64_t kFnvStart = 1469598103934665603ull;
uint64_t Fnv1a(const char* data, size_t length, uint64_t hash = kFnvStart);

class DeviceSim {
public:
    explicit DeviceSim(DeviceSettings settings = {});
    ~DeviceSim();
    DeviceSim(const DeviceSim&) = delete;
    DeviceSim& operator=(const DeviceSim&) = delete;

    // Listens on the settings' loopback address; port 0 picks a free one.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return m_port; }

    // The clip of every channel without one of its own.
    void SetClip(const H264Clip& clip);
    // The clip of one channel's stream type (0 main, 1 sub).
    void SetChannelClip(uint8_t channel, uint8_t streamType, const H264Clip& clip);
    void SetReply(uint16_t code, const ScriptedReply& reply);
    void SetLoginMode(LoginMode mode) { m_loginMode.store(mode); }
    DeviceSettings& Settings() { return m_settings; }

    // Adds a file to the recording catalogue.
    void AddRecording(const Recording& recording);
    // The next n logins are refused; the next n live, playback or download
    // requests are refused.
    void RefuseLogins(int n) { m_refuseLogins.store(n); }
    void RefuseStreams(int n) { m_refuseStreams.store(n); }
    // Downloads of paced files that start from now on go at this many times
    // their recorded rate; 0 (the default): as fast as the link takes them.
    void SetDownloadSpeed(int times) { m_downloadSpeed.store(times); }
    // Closes the listening socket (connects are refused) and opens it again
    // on the same port; both return once done.
    bool StopAccepting();
    bool ResumeAccepting();
    int ConnectionsAccepted() const { return m_accepted.load(); }

    void PushAlarm(const std::vector<char>& body);
    // Pushes an alarm of the channel (its number in the first body byte)
    // every intervalMs until stopped, the first one at once; a channel
    // started again takes the new interval.
    void StartAlarmPushes(uint8_t channel, int intervalMs);
    void StopAlarmPushes(uint8_t channel);
    uint64_t AlarmPushesSent() const { return m_alarmPushes.load(); }
    // Bytes as they are, to every command connection (framing tests).
    void SendRawToCommand(const std::vector<char>& bytes);
    void InjectFault(Fault fault);
    // A fault for every request of one configuration code (kind None clears it).
    void SetCommandFault(uint16_t code, CommandFault fault);
    // Forgets every stored setting: reads answer with their defaults again.
    void ClearStored();

    // Changes of the device information and the upgrade reply while the
    // device runs (the settings fields are for before Start).
    void SetDeviceInfo(const DeviceInfoSetting& info);
    DeviceInfoSetting DeviceInfo() const;
    void SetUpgradeReply(UpgradeReply reply, uint16_t refuseStatus = 1);

    // Firmware uploads so far, oldest first.
    std::vector<UpgradeRecord> Upgrades() const;
    // The privacy-mask pictures reassembled from their upload packets
    // (0x1314), each complete once its closing packet came.
    std::vector<std::vector<char>> Pictures() const;

    std::vector<ReceivedPacket> Received() const;
    // Waits for the n-th packet (1-based) with this code.
    bool WaitForRequest(uint16_t code, int timeoutMs, ReceivedPacket* out = nullptr, int nth = 1);
    int LoginsAccepted() const { return m_loginsAccepted.load(); }
    int LoginsRefused() const { return m_loginsRefused.load(); }
    int HeartbeatsAnswered() const { return m_heartbeats.load(); }
    uint64_t MediaBytesSent() const { return m_mediaBytes.load(); }
    uint64_t FramesSent() const { return m_framesSent.load(); }
    uint64_t AudioFramesSent() const { return m_audioFramesSent.load(); }
    int OpenConnections() const;

private:
    struct Connection;
    enum class Role { Unknown, Command, Live, Playback, Download };
    struct ClipEntry {
        H264Clip clip;
        ClipFormat format;
        bool formatKnown = false;
    };

    void AcceptLoop();
    void Serve(std::shared_ptr<Connection> connection);
    bool HandlePacket(Connection& connection, const ReceivedPacket& packet);
    bool HandleLogin(Connection& connection, const ReceivedPacket& packet);
    bool SendPacket(Connection& connection, uint16_t code, uint16_t status, uint32_t sessionId,
                    uint32_t elementSize, uint32_t count, const std::vector<char>& body, uint16_t kind = 0);
    bool SendDescription(Connection& connection, uint16_t code, uint16_t status);
    bool SendNextFrame(Connection& connection);
    bool SendSyntheticFrame(Connection& connection);
    bool SendPacedFrame(Connection& connection);
    bool SendVideo(Connection& connection, const AccessUnit& unit, uint32_t stamp);
    bool SendAudio(Connection& connection, uint32_t stamp);
    bool SendClipSound(Connection& connection, uint32_t stamp);
    bool SendSoundFrame(Connection& connection, const std::vector<char>& sound, uint32_t stamp, uint16_t sampleRate);
    // --live-clock: the stream waits for the next whole second and starts
    // at the clip's frame of it.
    void StartOnClock(Connection& connection);
    std::chrono::microseconds NextJitter(Connection& connection) const;
    uint8_t AudioCodec() const;
    bool SendPacket(Connection& connection, const std::vector<char>& packet);
    // Picks the clip of a stream and prepares the connection's format and sound.
    void PrepareStream(Connection& connection, uint8_t channel, uint8_t streamType);
    bool ApplyControl(Connection& connection, uint16_t type, uint32_t value);
    bool AnswerRecordSearch(Connection& connection, const ReceivedPacket& packet);
    bool AnswerConfig(Connection& connection, const ReceivedPacket& packet, const ConfigCommand& command);
    std::vector<char> DefaultReply(const ConfigCommand& command, uint8_t channel) const;
    void TakePicturePacket(const ReceivedPacket& packet);
    // Takes file bytes of a running upload from the connection's inbox.
    bool TakeUpgradeBytes(Connection& connection);
    bool FinishUpgrade(Connection& connection);
    bool StartRecordedStream(Connection& connection, const ReceivedPacket& packet);
    static uint32_t StartOffset(const Recording& file, uint32_t startField);
    bool OpenListener();
    void DropRole(bool command);
    void Record(const ReceivedPacket& packet);
    void PushLoop();
    void EndPushes();

    DeviceSettings m_settings;
    ClipEntry m_clip;
    std::map<std::pair<uint8_t, uint8_t>, ClipEntry> m_channelClips;
    int m_listen = -1;  // owned by the accept thread once it runs
    uint16_t m_port = 0;
    std::atomic<bool> m_acceptWanted{true};
    std::atomic<bool> m_listening{false};
    std::condition_variable m_listenChanged;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<LoginMode> m_loginMode{LoginMode::Normal};
    std::atomic<bool> m_shortNext{false};
    std::atomic<bool> m_malformedNext{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::condition_variable m_received;
    std::map<uint16_t, ScriptedReply> m_replies;
    std::vector<ReceivedPacket> m_log;
    std::list<std::shared_ptr<Connection>> m_connections;
    std::list<std::thread> m_threads;
    int m_nextConnectionId = 1;

    std::vector<Recording> m_recordings;

    struct StoredKey {
        uint16_t code;
        uint8_t channel;
        uint32_t elementSize;
        bool operator<(const StoredKey& other) const
        {
            if (code != other.code)
                return code < other.code;
            if (channel != other.channel)
                return channel < other.channel;
            return elementSize < other.elementSize;
        }
    };
    struct StoredReply {
        uint32_t elementSize = 0;
        uint32_t count = 0;
        std::vector<char> body;
    };
    std::map<StoredKey, StoredReply> m_stored;
    std::map<uint16_t, CommandFault> m_commandFaults;
    std::vector<UpgradeRecord> m_upgrades;
    std::vector<char> m_pictureInProgress;
    std::vector<std::vector<char>> m_pictures;
    std::atomic<int> m_refuseLogins{0};
    std::atomic<int> m_refuseStreams{0};
    std::atomic<int> m_downloadSpeed{0};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_loginsAccepted{0};
    std::atomic<int> m_loginsRefused{0};
    std::atomic<int> m_heartbeats{0};
    std::atomic<uint64_t> m_mediaBytes{0};
    std::atomic<uint64_t> m_framesSent{0};
    std::atomic<uint64_t> m_audioFramesSent{0};

    struct PeriodicPush {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point next;
    };
    std::mutex m_pushMutex;
    std::condition_variable m_pushWake;
    std::map<uint8_t, PeriodicPush> m_pushes;
    bool m_pushStop = false;
    std::thread m_pushThread;
    std::atomic<uint64_t> m_alarmPushes{0};
};

}  // namespace devicesim
