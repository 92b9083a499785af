// The four entry points a server host calls, in this order: initialise once,
// start, any number of stop and start pairs, stop, clean up. The first
// argument of each is not read.
#pragma once

#define TARVEL_SERVICE_EXPORT __attribute__((visibility("default")))

extern "C" {

TARVEL_SERVICE_EXPORT int JwServiceInitialize(int reserved);
// 0 started or already running; -1 when the address cannot be listened on or
// the service was never initialised.
TARVEL_SERVICE_EXPORT int JwStartService(int reserved, const char* address, int port, int maxUsers);
// Stops the threads and the listening; open connections, their caches and
// sessions stay for the next start.
TARVEL_SERVICE_EXPORT int JwStopService(int reserved);
// Closes every connection and destroys what the service made.
TARVEL_SERVICE_EXPORT int JwServiceCleanup(int reserved);

} // extern "C"
