// Runs a piece of C++ work on a ground and waits for it (at once when
// already on the ground's thread). The work travels as a pointer in the
// 16-byte argument block; it stays valid because the caller waits.
#pragma once

#include <functional>

#include "ground_event_ms.h"

namespace ground_call_detail {

inline void runWork(void* argument, void*)
{
    GroundEventParam* in = static_cast<GroundEventParam*>(argument);
    (*static_cast<const std::function<void()>*>(in->p.object))();
}

}  // namespace ground_call_detail

inline int GroundMsCall(GroundMs* ground, const std::function<void()>& work)
{
    GroundEventParam in;
    in.p.object = const_cast<std::function<void()>*>(&work);
    in.p.argument = nullptr;
    return GroundMsCtrlNor(ground, ground_call_detail::runWork, &in, nullptr);
}
