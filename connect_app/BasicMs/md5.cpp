/*
 * Wraps OpenSSL's EVP digest calls as init, append and finish. A null context marks a failed init,
 * after which appends do nothing.
 */
#include "md5.h"

#include <openssl/evp.h>
#include <string.h>

extern "C" {

void ms_md5_init(ms_md5_state_t* state)
{
    state->context = EVP_MD_CTX_new();
    if (state->context != nullptr && EVP_DigestInit_ex(state->context, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(state->context);
        state->context = nullptr;
    }
}

void ms_md5_append(ms_md5_state_t* state, const uint8_t* data, int length)
{
    if (state->context == nullptr || data == nullptr || length <= 0)
        return;
    EVP_DigestUpdate(state->context, data, static_cast<size_t>(length));
}

void ms_md5_finish(ms_md5_state_t* state, uint8_t digest[16])
{
    // Cleared first, so a state without a context gives 16 zero bytes rather than leftover memory.
    memset(digest, 0, 16);
    if (state->context == nullptr)
        return;
    unsigned int size = 0;
    EVP_DigestFinal_ex(state->context, digest, &size);
    EVP_MD_CTX_free(state->context);
    state->context = nullptr;
}

}
