// The fixed text of the header this protocol's writer puts before every
// packet: the 200 start line and the type field's name, the length field's
// name, the header's end. The writer builds its header from them and the
// one-pass reader recognises that header by them.
#pragma once

#include <string_view>

namespace tarvelprotocol {

constexpr std::string_view kResponseStart = "HTTP/1.1 200 OK\r\nContent-Type: ";
constexpr std::string_view kLengthField = "\r\nContent-Length: ";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

} // namespace tarvelprotocol
