// IPv4 address helpers; addresses are numbers in host order
// (192.168.1.2 is 0xC0A80102).
#pragma once

#include <sys/socket.h>

#include <string>

class IpAddress {
public:
    // The host's own first IPv4 address by its name; 0, or -1 (out unchanged).
    static int get_localhost_addr_int32(unsigned& out);
    static std::string ipaddr_to_str(unsigned addr);
    // inet_addr's rules; 0xFFFFFFFF for a text that is no address.
    static unsigned char_to_ipaddr(const char* text);
    static int sock_get_addr(int sock, struct sockaddr* out);
    // True when the first address the text resolves to is not IPv4.
    static bool is_ipv6(const char* text);
};
