#include "rich_text/rtf_search_text.h"

#include <array>

namespace ombrel {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// What a control word leaves in the text: a line end, a tab, or nothing.
char LeftByWord(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kLineEnds = {"par", "line", "sect", "page",
                                                                "row"};
  static constexpr std::array<std::string_view, 2> kTabs = {"tab", "cell"};
  for (std::string_view end : kLineEnds) {
    if (word == end) return '\n';
  }
  for (std::string_view tab : kTabs) {
    if (word == tab) return '\t';
  }
  return '\0';
}

}  // namespace

std::string RtfSearchText(std::string_view rtf) {
  std::string text;
  text.reserve(rtf.size());
  for (size_t at = 0; at < rtf.size();) {
    const char c = rtf[at];
    if (c == '{' || c == '}' || c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    if (c != '\\') {
      text += c;
      ++at;
      continue;
    }
    if (at + 1 >= rtf.size()) break;
    const char next = rtf[at + 1];
    if (!IsLetter(next)) {
      // A control symbol.
      if (next == '\\' || next == '{' || next == '}') text += next;
      if (next == '~') text += ' ';
      if (next == '_') text += '-';
      if (next == '\'') {
        // An escaped byte stays as it is written.
        text += rtf.substr(at, 4);
        at += 4;
        continue;
      }
      at += 2;
      continue;
    }
    size_t end = at + 1;
    while (end < rtf.size() && IsLetter(rtf[end]))
      ++end;
    const std::string_view word = rtf.substr(at + 1, end - at - 1);
    if (end + 1 < rtf.size() && rtf[end] == '-' && IsDigit(rtf[end + 1])) ++end;
    while (end < rtf.size() && IsDigit(rtf[end]))
      ++end;
    // One blank ends a control word and is part of it.
    if (end < rtf.size() && rtf[end] == ' ') ++end;
    if (const char left = LeftByWord(word); left != '\0') text += left;
    at = end;
  }
  return text;
}

}  // namespace ombrel
