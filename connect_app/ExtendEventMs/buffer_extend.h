// Buffer chains: one allocation holding a small header and the bytes, moved
// between packet records, message queues and libevent buffers without
// copying the bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct evbuffer;

extern "C" {

struct evbuffer_chain {
    struct evbuffer_chain* next;
    size_t buffer_len;  // room for bytes
    int64_t misalign;   // bytes skipped at the front
    size_t off;         // bytes in use
    unsigned flags;
    unsigned char* buffer;
};

// A detached chain for at least size bytes; the allocation (header plus
// size) is rounded up to a power of two of at least 1024 bytes.
struct evbuffer_chain* evbuffer_chain_new(size_t size);
// Frees the chain and every chain linked after it.
void evbuffer_chain_free(struct evbuffer_chain* chain);
unsigned char* evbuffer_chain_get_ptr(struct evbuffer_chain* chain);
void evbuffer_chain_set_off_len(struct evbuffer_chain* chain, size_t length);
size_t evbuffer_chain_get_off_len(struct evbuffer_chain* chain);
size_t evbuffer_chain_get_size(struct evbuffer_chain* chain);
struct evbuffer_chain* evbuffer_chain_get_next(struct evbuffer_chain* chain);

// Appends the chain's bytes to the end of a libevent buffer by reference;
// the buffer owns the chain from then on and frees it once its bytes are
// read or drained. A chain with no bytes is freed at once (0). -1 when the
// buffer refuses (its end is frozen): the chain stays the caller's.
int evbuffer_add_chain(struct evbuffer* buffer, struct evbuffer_chain* chain);
// The buffer's first contiguous piece as a detached chain (its bytes leave
// the buffer), or null when the buffer is empty.
struct evbuffer_chain* evbuffer_drain_first_chain(struct evbuffer* buffer);
// Appends all bytes of source to target.
int evbuffer_move_to_other(struct evbuffer* source, struct evbuffer* target);

// A queue of whole chains, one per message, in order.
typedef struct ChainQueue {
    struct evbuffer_chain* head;
    struct evbuffer_chain* tail;
    size_t length;  // bytes in use over all chains
    int count;
} ChainQueue;

ChainQueue* ChainQueueNew(void);
void ChainQueueFree(ChainQueue* queue);
void ChainQueueAppend(ChainQueue* queue, struct evbuffer_chain* chain);
struct evbuffer_chain* ChainQueuePopFront(ChainQueue* queue);
struct evbuffer_chain* ChainQueueFront(ChainQueue* queue);
size_t ChainQueueLength(const ChainQueue* queue);

}
