// Limits of the service a host may change through its environment; each
// falls back to its default when unset or not a whole number in range.
//   WARDEX_LOGIN_SECONDS              time a connection has to log in (10)
//   WARDEX_LOGIN_WAITING_PER_ADDRESS  connections of one address waiting
//                                     for a login (256: a client opening
//                                     its largest layout of 108 cells
//                                     opens two per cell at once, beside
//                                     its own)
//   WARDEX_LOGIN_WAITING_TOTAL        connections waiting for a login (1024)
#pragma once

namespace netservice_tarvel {

class ServiceSettings {
public:
    static int LoginSeconds();
    static int LoginWaitingPerAddress();
    static int LoginWaitingTotal();

    // The variable's whole number within [min, max], else fallback.
    static int Number(const char* variable, int fallback, int min, int max);
};

} // namespace netservice_tarvel
