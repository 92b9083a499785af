// Small helpers shared by the plug-in's sources.
#pragma once

namespace netaccess_p2p {

// Prints the formatted text (cut at 1023 bytes) to standard output.
int writelog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace netaccess_p2p
