// RTF text as a list of short token texts, for tests that check what RTF
// holds without depending on its layout: "{", "}", "\word", "\word-12",
// "symbol ~", "hex e9", "text abc", "bin 3".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrel::rtf_test {

std::vector<std::string> TokensOf(std::string_view rtf);

// Whether `sequence` appears in `tokens`, consecutively.
bool ContainsSequence(const std::vector<std::string>& tokens,
                      const std::vector<std::string>& sequence);

}  // namespace ombrel::rtf_test
