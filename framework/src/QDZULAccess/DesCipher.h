// Single DES (FIPS 46-3) in electronic-codebook form, as the device protocol
// uses it for the login, account passwords and search replies.
#pragma once

namespace netaccess_zul {

enum PP_DES_MODE {
    PP_ENCRYPT = 0,
    PP_DECRYPT = 1,
};

// One 8-byte block. out may be the key; it must not overlap in.
void PP_Des(const char* in, const char* key, char* out, PP_DES_MODE mode);

// length / 8 blocks, plus one when length is not a multiple of 8: both
// buffers must hold the length rounded up to 8. Null arguments do nothing.
void DES_Encode(char* out, char* in, char* key, int length);
void DES_Decode(char* out, char* in, char* key, int length);

}  // namespace netaccess_zul
