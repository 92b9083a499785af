// Base of every object whose member functions are connected to a signal
// (single-threaded: signals and holders live on one thread). Destroying the
// holder disconnects it from every signal it is connected to.
#pragma once

#include <set>

#include "signal_base.h"

namespace sigslot {

class has_slots {
public:
    has_slots() = default;
    has_slots(const has_slots&) = delete;
    has_slots& operator=(const has_slots&) = delete;
    virtual ~has_slots() { disconnect_all(); }

    void signal_connect(signal_base* sender) { senders_.insert(sender); }
    void signal_disconnect(signal_base* sender) { senders_.erase(sender); }

    void disconnect_all()
    {
        std::set<signal_base*> senders;
        senders.swap(senders_);
        for (signal_base* sender : senders)
            sender->slot_disconnect(this);
    }

private:
    std::set<signal_base*> senders_;
};

}  // namespace sigslot
