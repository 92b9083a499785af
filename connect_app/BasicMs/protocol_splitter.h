// Registry from fixed-length message-type keys to {callback, user data}.
#pragma once

#include "XMap.h"

extern "C" {

// Calls the function registered for a key, handing on the caller's data and the user pointer given
// at registration. Unknown keys give -1, a value the callback may return too.
typedef int (*PtcSplitterCb)(void* data, int length, void* user, void* extra);

typedef struct PtcSplitter {
    XMap* map;
} PtcSplitter;

PtcSplitter* PtcSplitterNew(int keyLen);
void PtcSplitterFree(PtcSplitter* splitter);
int PtcSplitterRegister(PtcSplitter* splitter, const void* key, PtcSplitterCb callback, void* user);
int PtcSplitterRevoke(PtcSplitter* splitter, const void* key);
int PtcSplitterParser(PtcSplitter* splitter, const void* key, void* data, int length, void* extra);

}
