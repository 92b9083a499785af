/*
 * Builds, encodes and parses STUN messages, a 20-byte header followed by attributes of type,
 * length and value, with numbers in big-endian order. stunBuildReqSimple fills a record and
 * stunEncodeMessage turns it into bytes. In the other direction stunParseMessage checks the header
 * and walks the attributes, and parseAttribute sets each known one's flag and stores its value
 * through a helper for its layout. The first bad attribute ends the parse with false and leaves
 * the record partly filled, so its content counts only after true.
 */
#include "stun.h"

#include <event2/util.h>
#include <stdarg.h>
#include <string.h>

#include <string>

#include "DebugMs.h"

namespace {

// The attribute types parseAttribute knows; the encoder writes only ChangeRequest and Username.
// The range matters for unknown types: below 0x8000 they fail the message, from there up they are
// skipped.
enum : uint16_t {
    MappedAddress = 0x0001,
    ResponseAddress = 0x0002,
    ChangeRequest = 0x0003,
    SourceAddress = 0x0004,
    ChangedAddress = 0x0005,
    Username = 0x0006,
    Password = 0x0007,
    MessageIntegrity = 0x0008,
    ErrorCode = 0x0009,
    UnknownAttribute = 0x000A,
    ReflectedFrom = 0x000B,
    Lifetime = 0x000D,
    AlternateServer = 0x000E,
    MagicCookie = 0x000F,
    Bandwidth = 0x0010,
    DestinationAddress = 0x0011,
    RemoteAddress = 0x0012,
    Data = 0x0013,
    XorOnly = 0x0021,
    XorMappedAddress = 0x8020,
    ServerName = 0x8022,
    SecondaryAddress = 0x8050,
};

// Problems are written as "ERROR: " or "WARNING: ", the text, then CR LF.
void report(const char* prefix, const char* fmt, va_list args)
{
    // vsnprintf cuts a longer text to 255 characters and still ends it with a zero.
    char text[256];
    vsnprintf(text, sizeof text, fmt, args);
    MsDebugText("%s%s\r\n", prefix, text);
}

void stunError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void stunError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    report("ERROR: ", fmt, args);
    va_end(args);
}

void stunWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void stunWarning(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    report("WARNING: ", fmt, args);
    va_end(args);
}

// Built byte by byte, so neither alignment nor the host's byte order matters: 0x0D 0x96 gives
// 3478.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t read32(const uint8_t* p)
{
    // The casts come before the shifts because a promoted byte of 0x80 or more, shifted by 24,
    // would not fit a signed int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The value is 8 bytes: a pad, the family, a 2-byte port and a 4-byte IPv4 address, both stored in
// host order. Family 2 is recognised only to log a clearer refusal.
bool parseAddress(const uint8_t* body, unsigned len, StunAddrAttr* out)
{
    if (len != 8) {
        stunError("stun: hdrLen wrong for Address\n");
        return false;
    }
    out->pad = body[0];
    out->family = body[1];
    if (out->family != 1) {
        if (out->family == 2)
            stunError("stun: ipv6 not supported\n");
        else
            stunError("stun: bad address family: %i\n", out->family);
        return false;
    }
    out->ipv4.port = read16(body + 2);
    out->ipv4.addr = read32(body + 4);
    return true;
}

// Fails without a log line of its own; only the ChangeRequest case in parseAttribute adds one.
bool parseU32(const uint8_t* body, unsigned len, uint32_t* out)
{
    if (len != 4)
        return false;
    *out = read32(body);
    return true;
}

// The limit of STUN_MAX_STRING - 1 leaves room for the closing zero. sizeValue keeps the real
// length, as the bytes may contain zeros themselves.
bool parseText(const uint8_t* body, unsigned len, StunText* out)
{
    if (len > STUN_MAX_STRING - 1) {
        stunError("stun: String is too large");
        return false;
    }
    memcpy(out->value, body, len);
    out->value[len] = '\0';
    out->sizeValue = static_cast<uint16_t>(len);
    return true;
}

// Four bytes come before the reason text, which may have up to 127 characters. Class and number
// stay apart: 4 and 1 stand for error 401.
bool parseError(const uint8_t* body, unsigned len, StunErrorAttr* out)
{
    if (len < 4 || len - 4 > 127) {
        stunError("stun: Incorrect size for SA_ERRORCODE");
        return false;
    }
    out->pad = read16(body);
    out->errorClass = body[2];
    out->number = body[3];
    unsigned reason = len - 4;
    memcpy(out->reason, body + 4, reason);
    out->reason[reason] = '\0';
    out->sizeReason = static_cast<uint16_t>(reason);
    return true;
}

// Each type takes two bytes and the length must be a multiple of 4, so the count is even: 16 bytes
// give 8 types, the most accepted, and 6 bytes are refused.
bool parseTypeList(const uint8_t* body, unsigned len, StunTypeList* out)
{
    if (len >= 18) {
        stunError("stun: Incorrect size for SA_UNKNOWNATTRIBUTE");
        return false;
    }
    if (len % 4 != 0)
        return false;
    out->numAttributes = static_cast<uint16_t>(len / 2);
    for (unsigned i = 0; i < out->numAttributes; ++i)
        out->attrType[i] = read16(body + 2 * i);
    return true;
}

// Lengths below STUN_MAX_DATA pass, which leaves room for the closing zero.
bool parseData(const uint8_t* body, unsigned len, StunData* out)
{
    if (len >= STUN_MAX_DATA) {
        stunError("stun: Incorrect size for TA_DATA");
        return false;
    }
    memcpy(out->value, body, len);
    out->value[len] = '\0';
    out->sizeValue = static_cast<uint16_t>(len);
    return true;
}

// One attribute's value into the record. Returns false when it breaks its
// layout or is an unknown comprehension-required type.
bool parseAttribute(uint16_t type, const uint8_t* body, unsigned len, StunMsg* msg)
{
    // The cases set their flag before the value is parsed, so a flag shows only that the attribute
    // was present; `ok` tells whether its value was good. A repeated attribute overwrites the
    // earlier value.
    bool ok = true;
    const char* name = nullptr;
    switch (type) {
    case MappedAddress:
        msg->hasMappedAddress = true;
        ok = parseAddress(body, len, &msg->mappedAddress);
        name = "SA_MAPPEDADDRESS\n";
        break;
    case ResponseAddress:
        msg->hasResponseAddress = true;
        ok = parseAddress(body, len, &msg->responseAddress);
        name = "SA_RESPONSEADDRESS";
        break;
    case ChangeRequest:
        msg->hasChangeRequest = true;
        ok = parseU32(body, len, &msg->changeRequest);
        if (!ok)
            stunError("stun: Incorrect size for SA_CHANGEREQUEST");
        name = "SA_CHANGEREQUEST\n";
        break;
    case SourceAddress:
        msg->hasSourceAddress = true;
        ok = parseAddress(body, len, &msg->sourceAddress);
        name = "SA_SOURCEADDRESS\n";
        break;
    case ChangedAddress:
        msg->hasChangedAddress = true;
        ok = parseAddress(body, len, &msg->changedAddress);
        name = "SA_CHANGEDADDRESS\n";
        break;
    case Username:
        msg->hasUsername = true;
        ok = parseText(body, len, &msg->username);
        name = "SA_USERNAME";
        break;
    case Password:
        msg->hasPassword = true;
        ok = parseText(body, len, &msg->password);
        name = "SA_PASSWORD";
        break;
    case MessageIntegrity:
        msg->hasMessageIntegrity = true;
        ok = (len == 20);
        if (ok)
            memcpy(msg->messageIntegrity.hash, body, 20);
        else
            stunError("stun: SA_MESSAGEINTEGRITY must be 20 bytes");
        name = "SA_MESSAGEINTEGRITY";
        break;
    case ErrorCode:
        msg->hasErrorCode = true;
        ok = parseError(body, len, &msg->errorCode);
        name = "SA_ERRORCODE";
        break;
    case UnknownAttribute:
        msg->hasUnknownAttributes = true;
        ok = parseTypeList(body, len, &msg->unknownAttributes);
        name = "SA_UNKNOWNATTRIBUTE";
        break;
    case ReflectedFrom:
        msg->hasReflectedFrom = true;
        ok = parseAddress(body, len, &msg->reflectedFrom);
        name = "SA_REFLECTEDFROM";
        break;
    case XorMappedAddress:
        msg->hasXorMappedAddress = true;
        // Kept exactly as received: parseAddress undoes no XOR.
        ok = parseAddress(body, len, &msg->xorMappedAddress);
        name = "SA_XORMAPPEDADDRESS";
        break;
    case XorOnly:
        // Only the presence is noted; a value of whatever length is passed over.
        msg->xorOnly = true;
        stunWarning("stun: SA_XORONLY - non standard extension ignored\n");
        break;
    case ServerName:
        msg->hasServerName = true;
        ok = parseText(body, len, &msg->serverName);
        name = "SA_SOFTWARE";
        break;
    case SecondaryAddress:
        msg->hasSecondaryAddress = true;
        ok = parseAddress(body, len, &msg->secondaryAddress);
        break;
    case Lifetime:
        msg->hasLifetime = true;
        ok = parseU32(body, len, &msg->lifetime);
        break;
    case AlternateServer:
        msg->hasAlternateServer = true;
        ok = parseAddress(body, len, &msg->alternateServer);
        break;
    case MagicCookie:
        msg->hasMagicCookie = true;
        ok = parseU32(body, len, &msg->magicCookie);
        break;
    case Bandwidth:
        msg->hasBandwidth = true;
        ok = parseU32(body, len, &msg->bandwidth);
        break;
    case DestinationAddress:
        msg->hasDestinationAddress = true;
        ok = parseAddress(body, len, &msg->destinationAddress);
        break;
    case RemoteAddress:
        msg->hasRemoteAddress = true;
        ok = parseAddress(body, len, &msg->remoteAddress);
        break;
    case Data:
        msg->hasData = true;
        ok = parseData(body, len, &msg->data);
        name = "TA_DATA";
        break;
    default:
        stunWarning("stun: Unknown attribute: %04x\n", type);
        // A type below 0x8000 must be understood, so an unknown 0x0014 fails the whole message,
        // while an unknown 0x8021 gets only the warning and parsing goes on.
        if (type < 0x8000) {
            stunError("stun: Unknown Comprehension-Required attribute: %04x\n", type);
            return false;
        }
        return true;
    }
    if (!ok && name != nullptr)
        stunError("stun: problem parsing %s", name);
    return ok;
}

void put16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

void put32(char* p, uint32_t v)
{
    put16(p, static_cast<uint16_t>(v >> 16));
    put16(p + 2, static_cast<uint16_t>(v));
}

}  // namespace

extern "C" {

// Clears the whole record first, so flags from an earlier use can't add attributes to the request.
void stunBuildReqSimple(StunMsg* msg, const StunText* username, bool changePort, bool changeIp, unsigned id)
{
    memset(msg, 0, sizeof *msg);
    msg->msgHdr.msgType = 0x0001;
    evutil_secure_rng_get_bytes(msg->msgHdr.id, sizeof msg->msgHdr.id);
    // Replaces the first random byte with the low byte of `id`: 0x105 leaves 0x05 there. An id of
    // 0 keeps all the bytes random.
    if (id != 0)
        msg->msgHdr.id[0] = static_cast<uint8_t>(id);
    // Set even when neither change is wanted, so the attribute is sent with value 0; both changes
    // together give 0x06.
    msg->hasChangeRequest = true;
    msg->changeRequest = (changeIp ? 0x04u : 0u) | (changePort ? 0x02u : 0u);
    if (username != nullptr && username->sizeValue > 0) {
        msg->hasUsername = true;
        msg->username = *username;
    }
}

// Adds up the size first and returns 0 before writing anything if the buffer is missing or too
// small. With a change request and a 5-byte username it needs 20 + 8 + 4 + 8 = 40 bytes. Other
// attributes set in the record are not written.
unsigned stunEncodeMessage(const StunMsg* msg, char* buf, unsigned bufLen, const StunText*)
{
    unsigned need = 20;
    unsigned userLen = 0;
    if (msg->hasChangeRequest)
        need += 8;
    if (msg->hasUsername) {
        userLen = msg->username.sizeValue > STUN_MAX_STRING ? static_cast<unsigned>(STUN_MAX_STRING) : msg->username.sizeValue;
        need += 4 + (userLen + 3) / 4 * 4;
    }
    if (buf == nullptr || bufLen < need)
        return 0;
    char* p = buf;
    put16(p, msg->msgHdr.msgType);
    memcpy(p + 4, msg->msgHdr.id, 16);
    p += 20;
    if (msg->hasChangeRequest) {
        put16(p, ChangeRequest);
        put16(p + 2, 4);
        put32(p + 4, msg->changeRequest);
        p += 8;
    }
    if (msg->hasUsername) {
        put16(p, Username);
        // Holds the length without padding, 5 in that example, although 8 bytes follow.
        put16(p + 2, static_cast<uint16_t>(userLen));
        memcpy(p + 4, msg->username.value, userLen);
        unsigned padded = (userLen + 3) / 4 * 4;
        // Zeros the padding so that old buffer content does not go out with the message.
        memset(p + 4 + userLen, 0, padded - userLen);
        p += 4 + padded;
    }
    // Counts only what follows the 20-byte header.
    put16(buf + 2, static_cast<uint16_t>(need - 20));
    return need;
}

// Clears the record before any check, so a failed call leaves nothing from an earlier message. A
// header without attributes is valid and returns true.
bool stunParseMessage(const char* buf, unsigned bufLen, StunMsg* msg)
{
    memset(msg, 0, sizeof *msg);
    if (buf == nullptr || bufLen < 20) {
        stunWarning("stun: message too short\n");
        return false;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(buf);
    msg->msgHdr.msgType = read16(p);
    msg->msgHdr.msgLength = read16(p + 2);
    memcpy(msg->msgHdr.id, p + 4, 16);
    // The buffer must hold exactly one message; missing bytes and extra ones are both refused, so
    // the loop below stays inside it.
    if (msg->msgHdr.msgLength + 20u != bufLen) {
        stunWarning("stun: Message header length doesn't match message size: %i - %i\n", msg->msgHdr.msgLength,
                     static_cast<int>(bufLen));
        return false;
    }
    unsigned remaining = msg->msgHdr.msgLength;
    const uint8_t* at = p + 20;
    while (remaining > 0) {
        if (remaining < 4) {
            uint16_t partial = remaining >= 2 ? read16(at) : 0;
            stunError("stun: claims attribute is larger than size of message (attribute type=%i)\n", partial);
            return false;
        }
        uint16_t type = read16(at);
        unsigned len = read16(at + 2);
        // Type and length take 4 bytes besides the value: with 12 bytes remaining a length of 8
        // fits exactly and 9 is refused.
        if (remaining < len + 4) {
            stunError("stun: claims attribute is larger than size of message (attribute type=%i)\n", type);
            return false;
        }
        if (!parseAttribute(type, at + 4, len, msg))
            return false;
        at += 4 + len;
        remaining -= 4 + len;
    }
    return true;
}

}
