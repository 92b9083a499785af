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
    // The first connection is this thread's; the others go to the loop,
    // which writes them from the front while this thread takes them from
    // the back, so that the two meet wherever their speeds have them meet.
    // One the loop has not yet written from an earlier pass stays with this
    // thread. A single connection is written here, without a hand-over.
    std::vector<Connection*> own;
    std::vector<Connection*> handed;
    own.reserve(held.size());
    handed.reserve(held.size());
    for (size_t i = 0; i < held.size(); ++i) {
        if (i > 0 && held[i]->HandToLoop())
            handed.push_back(held[i].get());
        else
            own.push_back(held[i].get());
    }
    for (Connection* connection : own)
        connection->WriteHeld();
    for (auto connection = handed.rbegin(); connection != handed.rend(); ++connection)
        (*connection)->WriteHeld(false);
    // The pass ends only once the loop's share is written too (or its
    // socket is full), as when this thread wrote it all: the thread reads
    // the stream no faster than its viewers take it.
    for (Connection* connection : handed)
        connection->WriteHeld();
}

} // namespace libnetwork
