// A signal with two arguments. Slots run in the order they were connected;
// a slot disconnected while the signal is being emitted is not called any
// more. Single-threaded: connect, disconnect and emit on one thread.
#pragma once

#include <stddef.h>

#include <functional>
#include <list>

#include "has_slots.h"
#include "signal_base.h"

namespace sigslot {

template <typename A1, typename A2>
class signal2 : public signal_base {
public:
    signal2() = default;
    signal2(const signal2&) = delete;
    signal2& operator=(const signal2&) = delete;
    ~signal2() override { disconnect_all(); }

    template <typename T>
    void connect(T* holder, void (T::*method)(A1, A2))
    {
        slots_.push_back(Slot{holder, [holder, method](A1 a1, A2 a2) { (holder->*method)(a1, a2); }, ++serial_});
        holder->signal_connect(this);
    }

    void disconnect(has_slots* holder)
    {
        removeSlots(holder);
        holder->signal_disconnect(this);
    }

    void disconnect_all()
    {
        std::list<Slot> slots;
        slots.swap(slots_);
        for (Slot& slot : slots)
            slot.holder->signal_disconnect(this);
    }

    void slot_disconnect(has_slots* holder) override { removeSlots(holder); }

    void emit(A1 a1, A2 a2)
    {
        // Walk a snapshot: a slot may connect or disconnect others.
        std::list<Slot> snapshot = slots_;
        for (Slot& slot : snapshot) {
            if (stillConnected(slot.serial))
                slot.call(a1, a2);
        }
    }

    void operator()(A1 a1, A2 a2) { emit(a1, a2); }

    size_t slot_count() const { return slots_.size(); }

private:
    struct Slot {
        has_slots* holder;
        std::function<void(A1, A2)> call;
        unsigned long serial;
    };

    void removeSlots(has_slots* holder)
    {
        slots_.remove_if([holder](const Slot& slot) { return slot.holder == holder; });
    }

    bool stillConnected(unsigned long serial) const
    {
        for (const Slot& slot : slots_) {
            if (slot.serial == serial)
                return true;
        }
        return false;
    }

    std::list<Slot> slots_;
    unsigned long serial_ = 0;
};

}  // namespace sigslot
