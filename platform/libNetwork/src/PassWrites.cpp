#include "PassWrites.h"

#include "Connection.h"

#include <ThreadLib/PassEnd.h>

#include <vector>

namespace libnetwork {

namespace {

// The calling thread's held connections, and whether its pass's end is
// asked to write them.
thread_local std::vector<std::shared_ptr<Connection>> t_held;
thread_local bool t_endAsked = false;

} // namespace

bool PassWrites::Hold(std::shared_ptr<Connection> connection)
{
    if (!t_endAsked) {
        if (!ThreadLib::PassEnd::Defer([] { End(); }))
            return false;
        t_endAsked = true;
    }
    t_held.push_back(std::move(connection));
    return true;
}

void PassWrites::End()
{
    // Taken first: a write may run work that holds again, in a later end.
    std::vector<std::shared_ptr<Connection>> held;
    held.swap(t_held);
    t_endAsked = false;
    // The loop's share is handed over first, so that it writes while this
    // thread writes its own; one the loop has not yet written from an
    // earlier pass stays with this thread. A single connection is written
    // here, without a hand-over.
    std::vector<Connection*> own;
    std::vector<Connection*> handed;
    own.reserve(held.size());
    handed.reserve(held.size() / 2);
    for (size_t i = 0; i < held.size(); ++i) {
        if (i % 2 == 1 && held[i]->HandToLoop())
            handed.push_back(held[i].get());
        else
            own.push_back(held[i].get());
    }
    for (Connection* connection : own)
        connection->WriteHeld();
    // Then the pass ends only once the loop's share is written too (or its
    // socket is full), as when this thread wrote it all: the thread reads
    // the stream no faster than its viewers take it. What the loop has not
    // begun, this thread writes; what it is writing, this waits for.
    for (Connection* connection : handed)
        connection->WriteHeld();
}

} // namespace libnetwork
