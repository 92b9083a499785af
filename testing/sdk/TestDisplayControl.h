// The control side of the recording display bridge used by the calling
// order tests: it records the entries the SDK calls and can raise player
// messages and position reports from its own thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sdk_test {

struct DisplayCall {
    std::string entry;       // entry name, or FreeCodecContext
    uint32_t codec = 0;      // codec context id
    int kind = 0;            // codec context kind at the call
    int videoCodec = 0;      // the body's stream header codec at the call
    uint32_t start = 0;      // u32 after the stream header in the body
    void* window = nullptr;  // native window of a window context argument
    int value = 0;           // display mode, fisheye mode, count, sub-view of a look-at, control code
    // The record passed (rectangle, look-at, shapes), byte by byte; empty for
    // a null record.
    std::vector<uint8_t> bytes;
};

class TestDisplayControl {
public:
    virtual ~TestDisplayControl() = default;
    virtual void reset() = 0;
    virtual std::vector<DisplayCall> calls() = 0;
    // Calls every open display's message callback with type (25-28).
    virtual void fireMessage(int type) = 0;
    // Each input frame is followed by one position report when true.
    virtual void setReportPositions(bool on) = 0;
    // What QdGetVideoSize answers from now on; reset gives 640 x 480, 0.
    virtual void setVideoSize(int width, int height, int result) = 0;
};

} // namespace sdk_test

extern "C" sdk_test::TestDisplayControl* TestDisplay_Control();
