// Everything a CClient owns: its data and its server session.
#pragma once

#include "ClientData.h"
#include "ClientSession.h"

class ClientState {
public:
    ClientState() : session(data) {}

    sharedata::ClientData data;
    sharedata::ClientSession session;
};
