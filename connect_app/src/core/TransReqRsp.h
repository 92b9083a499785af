// One pending request of the request map.
#pragma once

#include <stdint.h>

struct event;
class BasicObject;

namespace talk_base {
class ByteBuffer;
}

// (timed out, answer ByteBuffer* whose unread bytes are the answer's body,
// the body length, user). On time-out: (1, null, 0, user). A result of 200
// keeps the request for further answers.
typedef int (*TransReqCallback)(char timed_out, void* answer, unsigned long length, void* user);

enum { TRANS_REQ_KEEP = 200 };

struct TransReqRsp {
    uint32_t peer_id;
    uint32_t msg_id;
    talk_base::ByteBuffer* pdu;  // not owned; used only while inserting
    uint32_t length;
    struct event* timeout_event;
    TransReqCallback callback;
    void* user;
    uint32_t timeout_us;
    // The object that remembers the key and withdraws the request when it is
    // destroyed; null when nobody does.
    BasicObject* owner;
};

inline uint64_t TransReqKey(uint32_t peer_id, uint32_t msg_id)
{
    return (static_cast<uint64_t>(msg_id) << 32) | peer_id;
}
