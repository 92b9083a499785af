// Incremental MD5 (RFC 1321). The state holds OpenSSL's digest context
// from ms_md5_init until ms_md5_finish releases it.
#pragma once

#include <stdint.h>

extern "C" {

typedef struct evp_md_ctx_st EVP_MD_CTX;

typedef struct ms_md5_state_s {
    EVP_MD_CTX* context;
} ms_md5_state_t;

void ms_md5_init(ms_md5_state_t* state);
// Lengths of 0 or less append nothing.
void ms_md5_append(ms_md5_state_t* state, const uint8_t* data, int length);
void ms_md5_finish(ms_md5_state_t* state, uint8_t digest[16]);

}
