// Standard Base64 (RFC 4648 alphabet, '=' padding) decoding, free of Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// The decoded bytes, or nullopt when `text` is not valid Base64. Line breaks and blanks
// between the characters are allowed and skipped.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace varnel
