/*
 * Holds a JSON value as a tagged TJson whose kind selects the meaningful field. It is built
 * through the static makers, Append and Set, written out as compact text and read back. Writing
 * recurses through arrays and objects and emits no whitespace. Parsing is a recursive-descent pass
 * over one string that throws TJsonError with the byte offset of the first problem. Objects keep
 * their members in insertion order and find them by linear search.
 */
#include "tools/cairn/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/utf8.h"

namespace cairn::tool {

TJson TJson::Bool(bool v) {
  TJson j;
  j.kind_ = TKind::Bool;
  j.bool_ = v;
  return j;
}

TJson TJson::Integer(int64_t v) {
  TJson j;
  j.kind_ = TKind::Integer;
  j.integer_ = v;
  return j;
}

TJson TJson::Number(double v) {
  TJson j;
  j.kind_ = TKind::Number;
  j.number_ = v;
  return j;
}

TJson TJson::String(std::string v) {
  TJson j;
  j.kind_ = TKind::String;
  j.string_ = std::move(v);
  return j;
}

TJson TJson::Array() {
  TJson j;
  j.kind_ = TKind::Array;
  return j;
}

TJson TJson::Object() {
  TJson j;
  j.kind_ = TKind::Object;
  return j;
}

// Returns the stored element so the caller can fill a nested array or object in place.
TJson& TJson::Append(TJson value) {
  items_.push_back(std::move(value));
  return items_.back();
}

// Setting an existing key replaces its value where it stands, so members keep their first
// insertion order and each key appears once.
TJson& TJson::Set(const std::string& key, TJson value) {
  for (auto& member : members_) {
    if (member.first == key) {
      member.second = std::move(value);
      return member.second;
    }
  }
  members_.emplace_back(key, std::move(value));
  return members_.back().second;
}

const TJson* TJson::Find(const std::string& key) const {
  for (const auto& member : members_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

namespace {

void WriteString(const std::string& s, std::string& out) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void TJson::WriteTo(std::string& out) const {
  switch (kind_) {
    case TKind::Null:
      out += "null";
      break;
    case TKind::Bool:
      out += bool_ ? "true" : "false";
      break;
    case TKind::Integer:
      out += std::to_string(integer_);
      break;
    case TKind::Number: {
      // JSON has no NaN or infinity, so such values are written as null.
      if (!std::isfinite(number_)) {
        out += "null";
        break;
      }
      char buffer[64];
      // to_chars without a format gives the shortest text that reads back to the same double, so
      // 0.1 is written as "0.1".
      auto result = std::to_chars(buffer, buffer + sizeof buffer, number_);
      out.append(buffer, result.ptr);
      break;
    }
    case TKind::String:
      WriteString(string_, out);
      break;
    case TKind::Array: {
      out += '[';
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out += ',';
        items_[i].WriteTo(out);
      }
      out += ']';
      break;
    }
    case TKind::Object: {
      out += '{';
      for (size_t i = 0; i < members_.size(); ++i) {
        if (i > 0) out += ',';
        WriteString(members_[i].first, out);
        out += ':';
        members_[i].second.WriteTo(out);
      }
      out += '}';
      break;
    }
  }
}

std::string TJson::Write() const {
  std::string out;
  WriteTo(out);
  return out;
}

namespace {

class TParser {
 public:
  explicit TParser(const std::string& text) : text_(text) {}

  TJson ParseDocument() {
    TJson value = ParseValue(0);
    // Only blanks may follow the top-level value; "1 2" fails at offset 2, where the "2" starts.
    SkipBlanks();
    if (pos_ != text_.size()) Fail("unexpected text after the value");
    return value;
  }

 private:
  // Each array or object level adds one to depth, so recursion is bounded and input nested deeper
  // than 200 levels fails.
  static constexpr int kMaxDepth = 200;

  [[noreturn]] void Fail(const std::string& what) {
    throw TJsonError(what + " at offset " + std::to_string(pos_));
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Matches a literal at pos_ and advances only on a full match; compare stops at the end of the
  // text, so a truncated "tru" does not match.
  bool Consume(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (text_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }

  TJson ParseValue(int depth) {
    if (depth > kMaxDepth) Fail("nesting too deep");
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("value expected");
    char c = text_[pos_];
    if (c == '{') return ParseObject(depth);
    if (c == '[') return ParseArray(depth);
    if (c == '"') return TJson::String(ParseString());
    if (Consume("true")) return TJson::Bool(true);
    if (Consume("false")) return TJson::Bool(false);
    if (Consume("null")) return TJson();
    // Literals are tried before numbers, and anything else, including a leading '+' or '.', is not
    // a value.
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
    Fail("value expected");
  }

  TJson ParseObject(int depth) {
    TJson object = TJson::Object();
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return object;
    }
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != '"') Fail("member name expected");
      std::string key = ParseString();
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') Fail("':' expected");
      ++pos_;
      // Checked before Set, because Set would silently replace the earlier value; {"a":1,"a":2}
      // fails here.
      if (object.Find(key) != nullptr) Fail("duplicate member \"" + key + "\"");
      object.Set(key, ParseValue(depth + 1));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return object;
      }
      Fail("',' or '}' expected");
    }
  }

  TJson ParseArray(int depth) {
    TJson array = TJson::Array();
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return array;
    }
    for (;;) {
      array.Append(ParseValue(depth + 1));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return array;
      }
      Fail("',' or ']' expected");
    }
  }

  // Encodes one code point as UTF-8; 0x1F600 takes the last branch and becomes the bytes F0 9F 98
  // 80.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Reads exactly four hex digits in either case and fails if fewer remain.
  uint32_t ParseHex4() {
    if (pos_ + 4 > text_.size()) Fail("bad \\u escape");
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        Fail("bad \\u escape");
      }
    }
    return value;
  }

  std::string ParseString() {
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      char c = text_[pos_++];
      if (c == '"') break;
      // Raw bytes below 0x20 must be escaped in JSON, so an unescaped newline inside a string
      // fails.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated string");
      char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = ParseHex4();
          if (code >= 0xD800 && code < 0xDC00) {
            if (!Consume("\\u")) Fail("lone surrogate");
            uint32_t low = ParseHex4();
            if (low < 0xDC00 || low >= 0xE000) Fail("lone surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            Fail("lone surrogate");
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
    // Escapes always yield valid UTF-8, but raw bytes are copied through unchecked, so the whole
    // result is validated once at the end.
    if (!IsValidUtf8(out)) Fail("string is not valid UTF-8");
    return out;
  }

  // Scans greedily over digits, '.', 'e', 'E', '+' and '-', then lets from_chars decide whether
  // the span is one number; a span such as "1-2" is rejected as a whole.
  TJson ParseNumber() {
    size_t start = pos_;
    bool integral = true;
    if (text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        integral = false;
        ++pos_;
      } else {
        break;
      }
    }
    const char* begin = text_.data() + start;
    const char* end = text_.data() + pos_;
    // Integral text becomes an int64 when it fits; "9223372036854775808" overflows int64, so it
    // falls through and is read as a double.
    if (integral) {
      int64_t value = 0;
      auto result = std::from_chars(begin, end, value);
      if (result.ec == std::errc() && result.ptr == end) return TJson::Integer(value);
    }
    double value = 0;
    auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end) {
      // Resetting pos_ makes the error offset point at the number's first character.
      pos_ = start;
      Fail("bad number");
    }
    return TJson::Number(value);
  }

  // The parser keeps a reference, so the text must outlive it; Parse keeps both within one call.
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

// Parses one complete JSON text; a syntax error, duplicate member, invalid UTF-8 or over-deep
// nesting raises TJsonError.
TJson TJson::Parse(const std::string& text) {
  return TParser(text).ParseDocument();
}

}  // namespace cairn::tool
