// The connections whose writes the calling thread holds to the end of its
// pass (ThreadLib::PassEnd), written there in one go. A stream's thread
// fanning one pass out to many connections shares the writes with their
// loop, which writes from one end of the list while the thread writes from
// the other, and the pass ends once all are written: the writing of a pass
// for many viewers does not all wait on the one thread that also reads the
// stream.
#pragma once

#include <memory>

namespace libnetwork {

class Connection;

class PassWrites {
public:
    // Holds the connection's write to the end of the calling thread's pass;
    // false, and nothing held, outside a pass.
    static bool Hold(std::shared_ptr<Connection> connection);

private:
    static void End();
};

} // namespace libnetwork
