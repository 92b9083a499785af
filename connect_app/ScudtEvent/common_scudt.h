// Sequence, message and ACK number arithmetic (31-, 29- and 31-bit numbers
// that wrap), computed without signed overflow; and the transport's clock.
#pragma once

#include <stdint.h>
#include <sys/time.h>

extern "C" {

enum { SCT_SEQ_MAX = 0x7FFFFFFF, SCT_MSG_MAX = 0x1FFFFFFF };

int SeqCmp(int a, int b);
int SeqOff(int a, int b);
int SeqLen(int a, int b);
int SeqInc(int a);
int SeqDec(int a);
int SeqIncN(int a, int n);
int MsgCmp(int a, int b);
int MsgOff(int a, int b);
int MsgLen(int a, int b);
int MsgInc(int a);
int AckInc(int a);

// A delay in microseconds as a timer takes it (negative counts as 0).
struct timeval SctMicroseconds(int64_t microseconds);

// Nanoseconds of the transport's interval clock (monotonic).
int64_t SctNowNs(void);
// Replaces the clock (null restores the monotonic one).
void SctSetClock(int64_t (*now)(void));

// The initial sequence number of the next sockets: 0 draws one from 1 to 99.
void SctSetInitialSeq(int isn);
int SctDrawInitialSeq(void);

}
