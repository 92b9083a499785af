// Classic STUN (RFC 3489) message codec: Binding Requests out, answers in.
// No magic cookie; attributes are read back to back without padding.
#pragma once

#include <stdint.h>

extern "C" {

enum { STUN_MAX_STRING = 256, STUN_MAX_UNKNOWN_ATTRIBUTES = 8, STUN_MAX_DATA = 1500 };

typedef struct StunMsgHdr {
    uint16_t msgType;
    uint16_t msgLength;  // bytes after the header
    uint8_t id[16];
} StunMsgHdr;

// Port and IPv4 address in host order.
typedef struct StunAddress4 {
    uint16_t port;
    uint32_t addr;
} StunAddress4;

typedef struct StunAddrAttr {
    uint8_t pad;     // kept as read
    uint8_t family;  // 1 = IPv4
    StunAddress4 ipv4;
} StunAddrAttr;

typedef struct StunText {
    char value[STUN_MAX_STRING];  // zero-terminated after the last byte
    uint16_t sizeValue;
} StunText;

typedef struct StunIntegrity {
    uint8_t hash[20];
} StunIntegrity;

typedef struct StunErrorAttr {
    uint16_t pad;  // host order
    uint8_t errorClass;
    uint8_t number;
    char reason[STUN_MAX_STRING];
    uint16_t sizeReason;
} StunErrorAttr;

typedef struct StunTypeList {
    uint16_t attrType[STUN_MAX_UNKNOWN_ATTRIBUTES];
    uint16_t numAttributes;
} StunTypeList;

typedef struct StunData {
    char value[STUN_MAX_DATA];
    uint16_t sizeValue;
} StunData;

typedef struct StunMsg {
    StunMsgHdr msgHdr;
    bool hasMappedAddress;           // 0x0001
    StunAddrAttr mappedAddress;
    bool hasResponseAddress;         // 0x0002
    StunAddrAttr responseAddress;
    bool hasChangeRequest;           // 0x0003
    uint32_t changeRequest;
    bool hasSourceAddress;           // 0x0004
    StunAddrAttr sourceAddress;
    bool hasChangedAddress;          // 0x0005
    StunAddrAttr changedAddress;
    bool hasUsername;                // 0x0006
    StunText username;
    bool hasPassword;                // 0x0007
    StunText password;
    bool hasMessageIntegrity;        // 0x0008
    StunIntegrity messageIntegrity;
    bool hasErrorCode;               // 0x0009
    StunErrorAttr errorCode;
    bool hasUnknownAttributes;       // 0x000A
    StunTypeList unknownAttributes;
    bool hasReflectedFrom;           // 0x000B
    StunAddrAttr reflectedFrom;
    bool hasXorMappedAddress;        // 0x8020, kept as received
    StunAddrAttr xorMappedAddress;
    bool xorOnly;                    // 0x0021
    bool hasServerName;              // 0x8022 SOFTWARE
    StunText serverName;
    bool hasSecondaryAddress;        // 0x8050
    StunAddrAttr secondaryAddress;
    bool hasLifetime;                // 0x000D
    uint32_t lifetime;
    bool hasAlternateServer;         // 0x000E
    StunAddrAttr alternateServer;
    bool hasMagicCookie;             // 0x000F
    uint32_t magicCookie;
    bool hasBandwidth;               // 0x0010
    uint32_t bandwidth;
    bool hasDestinationAddress;      // 0x0011
    StunAddrAttr destinationAddress;
    bool hasRemoteAddress;           // 0x0012
    StunAddrAttr remoteAddress;
    bool hasData;                    // 0x0013
    StunData data;
} StunMsg;

void stunBuildReqSimple(StunMsg* msg, const StunText* username, bool changePort, bool changeIp, unsigned id);
// The message's length in bytes, or 0 when it does not fit the buffer.
unsigned stunEncodeMessage(const StunMsg* msg, char* buf, unsigned bufLen, const StunText* password);
bool stunParseMessage(const char* buf, unsigned bufLen, StunMsg* msg);

}
