// The configuration commands the simulated device answers: per command
// code, the size of its request element, the form of its reply and the
// default reply's size. Writes are stored per read code, channel and
// element size, and reads answer with what was stored.
#pragma once

#include <cstdint>

namespace devicesim {

enum class ReplyForm {
    Ack,     // status only; a write (stored unless readCode is 0)
    Record,  // one body
    List,    // elements
};

struct ConfigCommand {
    uint16_t code;
    uint32_t requestSize;  // element size of the request, 0 for an empty body
    ReplyForm form;
    uint16_t readCode;     // writes: the read whose answer they replace (0: none); reads: their own code
    uint32_t replySize;    // reads: element size of the reply
    bool channelFirst;     // byte 0 of the body (of its first element) is the channel
};

// The row of a code whose request size matches, else the code's first row;
// null for a code no table lists.
const ConfigCommand* FindConfigCommand(uint16_t code, uint32_t elementSize);

}  // namespace devicesim
