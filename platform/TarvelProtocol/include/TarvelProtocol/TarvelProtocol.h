// The codec of the client-server protocol, both ends (PROTOCOL.md).
#pragma once

#include <TarvelProtocol/Document.h>
#include <TarvelProtocol/Envelope.h>
#include <TarvelProtocol/Http.h>
#include <TarvelProtocol/RequestDecoders.h>
#include <TarvelProtocol/Requests.h>
#include <TarvelProtocol/ResponseDecoders.h>
#include <TarvelProtocol/Responses.h>
