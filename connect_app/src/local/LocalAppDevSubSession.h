// The stream mission of one channel of a LAN-only session.
#pragma once

#include <string>

class LocalAppDevSession;
class LocalBasicStream;

enum LocalSubMissionType { LOCAL_MISSION_LIVE = 1, LOCAL_MISSION_RECORD = 3 };

class LocalAppDevSubSession {
public:
    LocalAppDevSubSession(LocalAppDevSession* parent, int mission, const std::string& device_id);
    ~LocalAppDevSubSession();
    LocalAppDevSubSession(const LocalAppDevSubSession&) = delete;
    LocalAppDevSubSession& operator=(const LocalAppDevSubSession&) = delete;

    // Null when the mission was neither live nor record, so check it before use; the sub-session
    // keeps ownership.
    LocalBasicStream* Stream() const { return _stream; }
    LocalAppDevSession* Parent() const { return _parent; }

private:
    LocalBasicStream* _stream = nullptr;
    // Not owned. The stream reads the login id, address and port through it whenever it opens a
    // connection.
    LocalAppDevSession* _parent;
};
