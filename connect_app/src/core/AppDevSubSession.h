// The stream mission of one channel of a device session: owns the live or
// record stream that the session's gate type selects (none for gate types
// without stream classes).
#pragma once

#include <string>

class AppDevSession;
class BasicStream;

enum SubMissionType { SUB_MISSION_LIVE = 1, SUB_MISSION_RECORD = 3 };

class AppDevSubSession {
public:
    AppDevSubSession(AppDevSession* parent, SubMissionType mission, std::string device_id, int dev_loginid);
    ~AppDevSubSession();
    AppDevSubSession(const AppDevSubSession&) = delete;
    AppDevSubSession& operator=(const AppDevSubSession&) = delete;

    BasicStream* Stream() const { return _stream; }
    AppDevSession* Parent() const { return _parent; }

private:
    BasicStream* _stream = nullptr;
    AppDevSession* _parent;
};
