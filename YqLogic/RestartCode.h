// The exit code of the client's event loop that makes the program start
// itself again: a log-out and a configuration import end the loop with it.
#pragma once

constexpr int kRestartExitCode = 773;
