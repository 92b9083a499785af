// The envelope of every XML packet: request or response name, sequence
// number, session token and result code. Each decoder sets *error to 0 when
// it read the value and to -1 otherwise (the error argument may be null).
#pragma once

#include <tinyxml.h>

#include <string>

namespace tarvelprotocol {

std::string GetRequestNameDecode(TiXmlDocument* document, int* error = nullptr);
std::string GetResponseNameDecode(TiXmlDocument* document, int* error = nullptr);
// From a request or a response; 0 when missing or not a number.
unsigned int GetSeqnumberDecode(TiXmlDocument* document, int* error = nullptr);
// The session token of a request (empty when it has none).
std::string GetTokenDecode(TiXmlDocument* document, int* error = nullptr);
std::string GetLogoutReqTokenDecode(TiXmlDocument* document, int* error = nullptr);
std::string GetRealPlayStartReqTokenDecode(TiXmlDocument* document, int* error = nullptr);
// The result code of a response.
int GetResponseErrorcodeDecode(TiXmlDocument* document, int* error = nullptr);
// The token of a Login answer (empty on refusal); *code the result code,
// *status 0 when the code was read.
std::string GetLoginRespTokenDecode(TiXmlDocument* document, int* code, int* status);

// The longest token a request may carry; longer ones read as empty.
constexpr size_t kMaxTokenLength = 128;

} // namespace tarvelprotocol
