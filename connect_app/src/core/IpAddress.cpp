/*
 * Turns IPv4 addresses between dotted text and host-order numbers, and asks the system for the
 * addresses behind a host name or a socket. The functions are independent and share no state.
 */
#include "IpAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "DebugMs.h"

int IpAddress::get_localhost_addr_int32(unsigned& out)
{
    char name[256] = "";
    if (gethostname(name, 255) != 0) {
        MsDebugText("gethostname failed\n");
        return -1;
    }
    name[255] = '\0';
    struct hostent entry;
    struct hostent* found = nullptr;
    char scratch[2048];
    int error = 0;
    // A lookup can return 0 and still find nothing, so the result pointer is tested too. The
    // entry's data lies in scratch, so the address is copied out before returning.
    if (gethostbyname_r(name, &entry, scratch, sizeof scratch, &found, &error) != 0 || found == nullptr) {
        MsDebugText("gethostname failed\n");
        return -1;
    }
    if (found->h_addrtype != AF_INET || found->h_addr_list == nullptr || found->h_addr_list[0] == nullptr) {
        MsDebugText("LocalHostAddress can only get local IP for IP Version 4\n");
        return -1;
    }
    struct in_addr first;
    memcpy(&first, found->h_addr_list[0], sizeof first);
    out = ntohl(first.s_addr);
    return 0;
}

std::string IpAddress::ipaddr_to_str(unsigned addr)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", (addr >> 24) & 0xFF, (addr >> 16) & 0xFF, (addr >> 8) & 0xFF,
             addr & 0xFF);
    return text;
}

unsigned IpAddress::char_to_ipaddr(const char* text)
{
    if (text == nullptr)
        return 0xFFFFFFFFu;
    // A failed parse yields all ones, which the byte swap leaves unchanged, so it equals the null
    // case above.
    return ntohl(inet_addr(text));
}

int IpAddress::sock_get_addr(int sock, struct sockaddr* out)
{
    socklen_t length = 16;
    return getsockname(sock, out, &length);
}

bool IpAddress::is_ipv6(const char* text)
{
    if (text == nullptr)
        return false;
    char host[128];
    snprintf(host, sizeof host, "%s", text);
    struct addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, nullptr, &result) != 0 || result == nullptr)
        return false;
    bool v6 = result->ai_family != AF_INET;
    freeaddrinfo(result);
    return v6;
}
