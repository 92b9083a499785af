// Element names of the envelope (PROTOCOL.md, "Envelope").
#pragma once

namespace tarvelprotocol {

constexpr const char* kRootElement = "servercommandservice";
constexpr const char* kRequestElement = "request";
constexpr const char* kResponseElement = "response";
constexpr const char* kNameElement = "name";
constexpr const char* kSeqElement = "seq";
constexpr const char* kTokenElement = "token";
constexpr const char* kResultElement = "result";

} // namespace tarvelprotocol
