/*
 * Allocates and links byte chains, exchanges them with libevent buffers and queues them as whole
 * messages. A chain is a single allocation, so one MsFree releases header and bytes together.
 * Ownership moves with the chain: adding it to a buffer or queue gives it away, while draining a
 * buffer or popping a queue hands one to the caller. The functions take no locks, so callers must
 * keep a chain, queue or buffer to one thread at a time.
 */
#include "buffer_extend.h"

#include <event2/buffer.h>
#include <string.h>

#include "DebugMs.h"
#include "MemeryMs.h"

namespace {

const size_t kHeader = sizeof(struct evbuffer_chain);
static_assert(sizeof(struct evbuffer_chain) == 48, "chain header is 48 bytes");

// Called by libevent when it no longer needs the referenced bytes. The chain arrives as the extra
// argument because the data pointer lies inside the allocation and cannot be freed itself.
void freeReferencedChain(const void*, size_t, void* chain)
{
    MsFree(chain);
}

}  // namespace

extern "C" {

struct evbuffer_chain* evbuffer_chain_new(size_t size)
{
    // Sizes from here up are refused, which keeps size plus the 48-byte header below 2^63, so
    // neither the sum nor the doubling below can overflow.
    if (size >= 0x7fffffffffffffd0ull) {
        MsDebugText("Failed!\n");
        return nullptr;
    }
    size_t total = 1024;
    // Room left over goes to the caller: 976 bytes fit 1024 exactly, while 1000 need 1048, so 2048
    // are allocated and buffer_len becomes 2000.
    while (total < size + kHeader)
        total <<= 1;
    struct evbuffer_chain* chain = static_cast<struct evbuffer_chain*>(MsAlloc(total));
    if (chain == nullptr)
        return nullptr;
    memset(chain, 0, kHeader);
    chain->buffer_len = total - kHeader;
    chain->buffer = reinterpret_cast<unsigned char*>(chain) + kHeader;
    return chain;
}

void evbuffer_chain_free(struct evbuffer_chain* chain)
{
    while (chain != nullptr) {
        struct evbuffer_chain* next = chain->next;
        MsFree(chain);
        chain = next;
    }
}

unsigned char* evbuffer_chain_get_ptr(struct evbuffer_chain* chain) { return chain->buffer + chain->misalign; }

void evbuffer_chain_set_off_len(struct evbuffer_chain* chain, size_t length) { chain->off = length; }

size_t evbuffer_chain_get_off_len(struct evbuffer_chain* chain) { return chain->off; }

size_t evbuffer_chain_get_size(struct evbuffer_chain* chain) { return chain->buffer_len; }

struct evbuffer_chain* evbuffer_chain_get_next(struct evbuffer_chain* chain) { return chain->next; }

int evbuffer_add_chain(struct evbuffer* buffer, struct evbuffer_chain* chain)
{
    if (chain->off == 0) {
        chain->next = nullptr;
        evbuffer_chain_free(chain);
        return 0;
    }
    struct evbuffer_chain* rest = chain->next;
    chain->next = nullptr;
    if (evbuffer_add_reference(buffer, evbuffer_chain_get_ptr(chain), chain->off, freeReferencedChain, chain) != 0) {
        // The link is restored on refusal, so the caller gets its list back unchanged.
        chain->next = rest;
        return -1;
    }
    // Only the first chain's bytes went into the buffer; the chains linked behind it are released.
    evbuffer_chain_free(rest);
    return 0;
}

struct evbuffer_chain* evbuffer_drain_first_chain(struct evbuffer* buffer)
{
    struct evbuffer_iovec first;
    if (evbuffer_peek(buffer, -1, nullptr, &first, 1) < 1 || first.iov_len == 0)
        return nullptr;
    struct evbuffer_chain* chain = evbuffer_chain_new(first.iov_len);
    if (chain == nullptr)
        return nullptr;
    // Copied before the drain, which may release the memory first points to. If the allocation
    // above fails, the buffer keeps its bytes.
    memcpy(chain->buffer, first.iov_base, first.iov_len);
    chain->off = first.iov_len;
    evbuffer_drain(buffer, first.iov_len);
    return chain;
}

int evbuffer_move_to_other(struct evbuffer* source, struct evbuffer* target)
{
    return evbuffer_add_buffer(target, source);
}

ChainQueue* ChainQueueNew(void) { return static_cast<ChainQueue*>(MsCalloc(1, sizeof(ChainQueue))); }

void ChainQueueFree(ChainQueue* queue)
{
    if (queue == nullptr)
        return;
    evbuffer_chain_free(queue->head);
    MsFree(queue);
}

void ChainQueueAppend(ChainQueue* queue, struct evbuffer_chain* chain)
{
    // Any followers are cut off, so a queue entry is exactly one chain.
    chain->next = nullptr;
    if (queue->tail != nullptr)
        queue->tail->next = chain;
    else
        queue->head = chain;
    queue->tail = chain;
    // Popping subtracts off again, so a chain's off must not change while it is queued, or length
    // drifts.
    queue->length += chain->off;
    queue->count++;
}

struct evbuffer_chain* ChainQueuePopFront(ChainQueue* queue)
{
    struct evbuffer_chain* chain = queue->head;
    if (chain == nullptr)
        return nullptr;
    queue->head = chain->next;
    if (queue->head == nullptr)
        queue->tail = nullptr;
    chain->next = nullptr;
    queue->length -= chain->off;
    queue->count--;
    return chain;
}

struct evbuffer_chain* ChainQueueFront(ChainQueue* queue) { return queue->head; }

size_t ChainQueueLength(const ChainQueue* queue) { return queue->length; }

}
