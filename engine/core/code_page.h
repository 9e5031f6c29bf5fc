// Strings in records are bytes of the Windows-1252 code page. These convert
// them to and from UTF-8 at the boundaries of the system (tools, windows).
#pragma once

#include <string>

namespace cairn {

std::string Cp1252ToUtf8(const std::string& bytes);

// Characters that Windows-1252 cannot hold become '?'; `lossless`, when given,
// tells whether every character could be kept.
std::string Utf8ToCp1252(const std::string& text, bool* lossless = nullptr);

}  // namespace cairn
