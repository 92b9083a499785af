// Allocation and release of the context records, each stamped with an id of
// its kind's generator.
#include "BasedefsExport.h"
#include "IdGenerators.h"

#include <qd/QdContext.h>

#include <cstdlib>
#include <cstring>

namespace {

// Zero-filled block of `size` bytes with the id stored; null when the memory
// is not there.
__tagQdCommonContext* AllocContextBuffer(size_t size, unsigned int id)
{
    void* block = std::malloc(size);
    if (block == nullptr)
        return nullptr;
    // The zero fill is what leaves release null, so that FreeContextBuffer calls nothing unless
    // somebody has set a callback on the record.
    std::memset(block, 0, size);
    auto* context = static_cast<__tagQdCommonContext*>(block);
    context->id = id;
    return context;
}

// Runs the release callback while the record is still whole, then frees it.
// Answers the id the record carried, for the caller to give back.
unsigned int FreeContextBuffer(__tagQdCommonContext* context)
{
    // Read first, because the record is gone after the free. The callback must not free the block
    // itself.
    unsigned int id = context->id;
    if (context->release != nullptr)
        context->release(context);
    std::free(context);
    return id;
}

}  // namespace

extern "C" {

// Builds the context and a copy of the caller's records in one block, so a single free releases
// both and the caller may drop its array after the call. A refused argument returns before an id
// is drawn.
BASEDEFS_EXPORT __tagQdDeviceContext* Alloc_DEVICE_CONTEXT(__tagQdDeviceParam* devices, int count)
{
    if (count < 1 || devices == nullptr)
        return nullptr;
    size_t records = static_cast<size_t>(count) * sizeof(__tagQdDeviceParam);
    unsigned int id = JwGenDeviceID();
    auto* context = reinterpret_cast<__tagQdDeviceContext*>(AllocContextBuffer(sizeof(__tagQdDeviceContext) + records, id));
    if (context == nullptr) {
        // The id was drawn before the allocation, so a failure has to give it back or it would
        // stay in use for good.
        JwReleaseDeviceID(id);
        return nullptr;
    }
    context->deviceCount = count;
    // The records start right behind the context: with count 2 the block holds the context, then
    // devices[0], then devices[1].
    context->devices = reinterpret_cast<__tagQdDeviceParam*>(context + 1);
    std::memcpy(static_cast<void*>(context->devices), devices, records);
    return context;
}

BASEDEFS_EXPORT void Free_DEVICE_CONTEXT(__tagQdDeviceContext* context)
{
    if (context == nullptr)
        return;
    // The id goes back only after the callback has run and the block is freed, so no other record
    // can get it while this one exists. Passing the header's address to free requires the header
    // to stay the first member of each context type.
    JwReleaseDeviceID(FreeContextBuffer(&context->header));
}

BASEDEFS_EXPORT __tagQdChannelContext* Alloc_CHANNEL_CONTEXT(int owner, __tagQdChannelParam* channels, int count)
{
    // Unlike devices, an empty channel list is accepted, and the pointer is then not looked at.
    if (count < 0 || (count > 0 && channels == nullptr))
        return nullptr;
    size_t records = static_cast<size_t>(count) * sizeof(__tagQdChannelParam);
    unsigned int id = JwGenChannelID();
    auto* context = reinterpret_cast<__tagQdChannelContext*>(AllocContextBuffer(sizeof(__tagQdChannelContext) + records, id));
    if (context == nullptr) {
        JwReleaseChannelID(id);
        return nullptr;
    }
    context->owner = owner;
    context->channelCount = count;
    // channels stays null from the zero fill, so an empty list never points past the end of the
    // block.
    if (count == 0)
        return context;
    context->channels = reinterpret_cast<__tagQdChannelParam*>(context + 1);
    std::memcpy(static_cast<void*>(context->channels), channels, records);
    return context;
}

BASEDEFS_EXPORT void Free_CHANNEL_CONTEXT(__tagQdChannelContext* context)
{
    if (context == nullptr)
        return;
    JwReleaseChannelID(FreeContextBuffer(&context->header));
}

BASEDEFS_EXPORT __tagQdCodecContext* Alloc_CODEC_CONTEXT()
{
    unsigned int id = JwGenCodecID();
    auto* context = reinterpret_cast<__tagQdCodecContext*>(AllocContextBuffer(sizeof(__tagQdCodecContext), id));
    // On failure the id goes back and the null falls through to the return below.
    if (context == nullptr)
        JwReleaseCodecID(id);
    return context;
}

BASEDEFS_EXPORT void Free_CODEC_CONTEXT(__tagQdCodecContext* context)
{
    if (context == nullptr)
        return;
    JwReleaseCodecID(FreeContextBuffer(&context->header));
}

BASEDEFS_EXPORT __tagQdWindowContext* Alloc_WINDOW_CONTEXT(const __tagQdWindowDesc* description)
{
    if (description == nullptr)
        return nullptr;
    unsigned int id = JwGenWindowID();
    auto* context = reinterpret_cast<__tagQdWindowContext*>(AllocContextBuffer(sizeof(__tagQdWindowContext), id));
    if (context == nullptr) {
        JwReleaseWindowID(id);
        return nullptr;
    }
    // Only the two values are stored; what they point to stays with the caller.
    context->nativeWindow = description->nativeWindow;
    context->userValue = description->userValue;
    return context;
}

BASEDEFS_EXPORT void Free_WINDOW_CONTEXT(__tagQdWindowContext* context)
{
    if (context == nullptr)
        return;
    JwReleaseWindowID(FreeContextBuffer(&context->header));
}

}  // extern "C"
