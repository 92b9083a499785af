// Thin wrappers over BSD sockets. Addresses are IPv4; an address record is
// a 16-byte struct sockaddr_in (family, port and address in network order).
#pragma once

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/un.h>

extern "C" {

int UDPOpen(void);
int TCPOpen(void);
int LocalDgramOpen(void);
int LocalStreamOpen(void);
int BindPort(int sock, int port);
int BindPortAndAddr(int sock, int port, const char* address);
int BindPath(int sock, const char* path, struct sockaddr_un* record);
int SetSockBroadcast(int sock, int on);
int SetSockNoBlock(int fd);
int SetSockBlock(int fd);
int SetSockReuse(int sock);
int SetSockSendbuf(int sock, int size);
int SetSockRecvbuf(int sock, int size);
int SetSockBindToDevice(int sock, const char* device);
int SetTcpSockNoDelay(int sock);
int GetSockAddr(int sock, struct sockaddr_in* address);
int GetInfoByUsedSocket(int sock, uint32_t* ip, uint16_t* port);
int GetSockType(int sock);
int GetSockSendBuf(int sock);

int RecvfromMs(int sock, void* buffer, int size, struct sockaddr_in* from);
int Recvfrom2Ms(int sock, void* buffer, int size, uint32_t* ip, uint16_t* port);
int SendtoMs(int sock, const void* data, int length, const struct sockaddr_in* to);
int Sendto2Ms(int sock, const void* data, int length, uint32_t ip, uint16_t port);
int Sendto3Ms(int sock, const void* data, int length, const char* address, uint16_t port);
int SendMs(int sock, const void* data, int length, int flags);
int RecvMs(int sock, void* buffer, int size, int flags);
// Receives one datagram into the vector. Returns its full length, which
// exceeds the vector's room when the kernel had to cut it; -1 when nothing
// waits or the call was interrupted; 0 on any other failure.
int RecvMsgMs(int sock, struct iovec* vector, int count, struct sockaddr_in* from);
int SendMsgMs(int sock, const struct iovec* vector, int count, const struct sockaddr_in* to);
void SocketCloseMs(int sock);
void PairCloseMs(int pair[2]);

int TcpConnectByInt(int sock, uint32_t ip, uint16_t port);
int TcpConnect(int sock, const char* address, uint16_t port);
int TcpConnectCheck(int sock);
int TcpListenMs(int sock, int backlog);
int TcpAcceptMs(int sock);
int TcpAccept2Ms(int sock, struct sockaddr_in* from);
int TcpAccept3Ms(int sock, uint32_t* ip, uint16_t* port);
int SocketRecvTimeout(int sock, int64_t microseconds);
int TcpSendv(int sock, const struct iovec* vector, int count);
void TcpCloseMs(int sock);
uint32_t GetLocalIP(const char* interfaceName);
int IPPortToAddr(const char* address, uint16_t port, struct sockaddr_in* record);
int AddrToIPPort(const struct sockaddr_in* record, char* address, int size, uint16_t* port);

}
