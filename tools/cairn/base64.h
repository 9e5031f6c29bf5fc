// Base64 (RFC 4648, with padding) for byte values in JSON.
#pragma once

#include <optional>
#include <string>

namespace cairn::tool {

std::string Base64Encode(const std::string& bytes);
// The decoded bytes, or nothing when `text` is not valid base64.
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace cairn::tool
