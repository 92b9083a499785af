// The LAN device search: a UDP socket that broadcasts a small JSON request
// every 3000 ms while no datagram arrives, and a table of the devices that
// answered, by serial number. Driven on its ground; the table is read from
// any thread under its lock.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "LocalEventSearchDev.h"
#include "Mutex.h"
#include "ground_event_ms.h"

struct event;

enum _SearchReqType { SEARCH_UNBOUND = 1, SEARCH_BOUND = 2, SEARCH_EMPTY = 3, SEARCH_ALL = 4 };

enum { LAN_SEARCH_PORT = 59612, LAN_DEVICE_PORT = 50728 };

struct LocalSearchObj {
    int type = SEARCH_ALL;
    char text[17] = "";
    int sock = -1;
    int interval_ms = 3000;
    char bind_address[17] = "";
    char name[65] = "";
    GroundMs* ground = nullptr;
    std::map<std::string, LocalEventSearchDev*> devices;
    struct event* read_event = nullptr;
    talk_base::Mutex lock;
    std::string broadcast = "255.255.255.255";
    uint16_t local_port = 0;
};

LocalSearchObj* LocalSearchCreate(GroundMs* ground, const char* name, _SearchReqType type, const char* bind_address,
                                  const char* text);
void LocalSearchStop(LocalSearchObj* search);
int LocalSearchInit(LocalSearchObj* search);
int AddUpnpDiscover(LocalSearchObj* search);
void LocalSearchRecv(int fd, short what, void* search);
// Sends the request of the search's type; a type outside 1 to 4 sends nothing.
void LocalSearchSend(LocalSearchObj* search);
// Takes one answer from `source_ip` (host order); false when it was dropped.
bool LocalSearchTakeAnswer(LocalSearchObj* search, const char* data, size_t length, uint32_t source_ip);
