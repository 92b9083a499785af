// Record of the server SDK calls made in this process, in call order, so
// tests can check what the forwarding service asked for and in which order.
#pragma once

#include <string>
#include <vector>

namespace hostkit {

struct RecordedCall {
    std::string name; // the call's name, for example "QdSvrLogout"
    int id;           // its id argument, 0 for calls without one
};

class CallRecorder {
public:
    static void Record(const char* name, int id);
    static std::vector<RecordedCall> Calls();
    static void Clear();
};

} // namespace hostkit
