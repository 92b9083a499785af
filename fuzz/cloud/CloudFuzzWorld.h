// What the cloud SDK's fuzz targets share: the shared state with its ground
// made once per process, quiet diagnostics, and work run on the ground.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <functional>
#include <string>

#include "DebugMs.h"
#include "GlobalResourceSingleton.h"

namespace cloud_fuzz {

inline void quiet(const char*, void*) {}

inline void quietProtobuf(google::protobuf::LogLevel, const char*, int, const std::string&) {}

inline GlobalResourceSingleton* resources()
{
    static GlobalResourceSingleton* made = [] {
        MsDebugSetHook(quiet, nullptr);
        google::protobuf::SetLogHandler(quietProtobuf);
        return GlobalResourceSingleton::GetInstance();
    }();
    return made;
}

inline void onGround(const std::function<void()>& work) { resources()->RunOnGround(work); }

}  // namespace cloud_fuzz
