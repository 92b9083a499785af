/*
 * Dispatches messages: a key leads to a registered callback, which then gets the data. The map
 * owns the small records and frees those still there when the splitter is freed; the user pointers
 * stay with the caller.
 */
#include "protocol_splitter.h"

namespace {

struct Registration {
    PtcSplitterCb callback;
    void* user;
};

}  // namespace

extern "C" {

PtcSplitter* PtcSplitterNew(int keyLen)
{
    PtcSplitter* splitter = static_cast<PtcSplitter*>(MsCalloc(1, sizeof(PtcSplitter)));
    if (splitter == nullptr)
        return nullptr;
    splitter->map = XMapCreate(MsFree, keyLen);
    if (splitter->map == nullptr) {
        MsFree(splitter);
        return nullptr;
    }
    return splitter;
}

void PtcSplitterFree(PtcSplitter* splitter)
{
    if (splitter == nullptr)
        return;
    XMapDestroy(splitter->map);
    MsFree(splitter);
}

int PtcSplitterRegister(PtcSplitter* splitter, const void* key, PtcSplitterCb callback, void* user)
{
    Registration* reg = static_cast<Registration*>(MsCalloc(1, sizeof(Registration)));
    if (reg == nullptr)
        return -1;
    reg->callback = callback;
    reg->user = user;
    // A key already present is refused, so the first registration stays and the new record is
    // freed here.
    if (XMapInsert(splitter->map, key, reg, 0) == nullptr) {
        MsFree(reg);
        return -1;
    }
    return 0;
}

int PtcSplitterRevoke(PtcSplitter* splitter, const void* key)
{
    void* reg = nullptr;
    // The record is handed back through reg instead of being released by the map, so it is freed
    // below.
    if (!XMapDelete(splitter->map, key, &reg, nullptr))
        return -1;
    MsFree(reg);
    return 0;
}

int PtcSplitterParser(PtcSplitter* splitter, const void* key, void* data, int length, void* extra)
{
    Registration* reg = static_cast<Registration*>(XMapFindData(splitter->map, key));
    if (reg == nullptr || reg->callback == nullptr)
        return -1;
    return reg->callback(data, length, reg->user, extra);
}

}
