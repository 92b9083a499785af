// The stream of one channel of a LAN-only session: every operation does
// nothing by default; the live and record streams override theirs.
#pragma once

#include <stdint.h>

#include <string>

class LocalAppDevSubSession;
class LocalConnection;

class LocalBasicStream {
public:
    LocalBasicStream(LocalAppDevSubSession* subsession, std::string device_id)
        : _devid(std::move(device_id)), _subsession(subsession)
    {
    }
    virtual ~LocalBasicStream();
    LocalBasicStream(const LocalBasicStream&) = delete;
    LocalBasicStream& operator=(const LocalBasicStream&) = delete;

    virtual int search_record_file(int, int, int, uint64_t, uint64_t) { return 0; }
    virtual int play_video_stream(int, int) { return 0; }
    virtual int play_video_stream(int, int, uint64_t, uint64_t, int) { return 0; }
    virtual int skip_play_video_stream(int, uint64_t, uint64_t, int) { return 0; }
    virtual int continue_stream() { return 0; }
    virtual int stop_video_stream() { return 0; }
    virtual void start_record_stream() {}

    LocalConnection* Connection() const { return _connection; }

protected:
    // Opens the media connection to the session's address for the request
    // {session's login id, stream, channel, type}, after closing any other.
    void OpenConnection(uint32_t stream_id, uint32_t type);
    void CloseConnection();

    std::string _devid;
    int _channel = 0;
    int _stream_id = 0;
    LocalAppDevSubSession* _subsession;
    LocalConnection* _connection = nullptr;
};
