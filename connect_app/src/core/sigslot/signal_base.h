// What a slot holder needs of a signal: to be told to forget it.
#pragma once

namespace sigslot {

class has_slots;

class signal_base {
public:
    virtual ~signal_base() = default;
    // The holder is being destroyed: drop its slots without calling back.
    virtual void slot_disconnect(has_slots* holder) = 0;
};

}  // namespace sigslot
