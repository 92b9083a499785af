// The end of a worker's pass (one Repetition() call), as a point to which
// work can be held. A worker that takes in many pieces in one pass (one
// read holding many frames) then hands on what they produced once, at the
// pass's end, instead of piece by piece. The worker loop opens one around
// each pass; outside a pass nothing is held.
#pragma once

#include <functional>
#include <vector>

namespace ThreadLib {

class PassEnd {
public:
    // Opens a pass on the calling thread.
    PassEnd();
    // Runs the work held for this pass, in the order it was given; work
    // given meanwhile runs in the same end.
    ~PassEnd();
    PassEnd(const PassEnd&) = delete;
    PassEnd& operator=(const PassEnd&) = delete;

    // Whether the calling thread is inside a pass.
    static bool InPass();
    // Holds the work until the end of the calling thread's pass; false, and
    // nothing held, outside a pass.
    static bool Defer(std::function<void()> work);

private:
    std::vector<std::function<void()>> m_held;
    PassEnd* m_outer;
};

}  // namespace ThreadLib
