// TTableLocale: the locale of a table whose LanguageID is not 0, served by
// ICU. A table's locale is its LanguageID + SortID x 65536, a Windows locale
// identifier, which ICU maps to one of its locales.
//
// - Strings of such a table are stored in the locale's ANSI code page
//   (AnsiCodePageOf); the rest of the system speaks UTF-8, and converts at
//   the table's edge with ToUtf8 and FromUtf8. A character the code page
//   lacks is stored as its nearest fallback or '?'.
// - Index keys hold strings mapped as the platform's LCMapString with
//   LCMAP_HALFWIDTH, plus LCMAP_UPPERCASE for a case-insensitive index:
//   full-width forms become half-width ones, and letters take their simple
//   (one-to-one) capital, independent of the language.
// - Strings compare with the locale's collator; punctuation and symbols take
//   part (string sort). Case-sensitive comparisons use tertiary strength,
//   case-insensitive ones secondary strength, which ignores case but not
//   accents.
// - The lowest and highest bytes of the collation fill partial keys.
// - Texts of defaults and limits are parsed with the locale's separators,
//   date order and AM/PM designators.
//
// Instances are shared and immutable as far as callers can tell; the ICU
// objects that keep state between calls are guarded by one mutex.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/format_settings.h"

struct UCollator;
struct UConverter;

namespace cairn {

class TTableLocale {
 public:
  // The locale for a table's LanguageID (not 0) and SortID, or nullptr when
  // ICU does not know it (error 15878 for the caller).
  static std::shared_ptr<const TTableLocale> Find(uint16_t language_id, uint16_t sort_id);

  TTableLocale(const TTableLocale&) = delete;
  TTableLocale& operator=(const TTableLocale&) = delete;
  ~TTableLocale();

  uint32_t LocaleId() const { return locale_id_; }
  // ICU's name of the locale ("de_DE@collation=phonebook").
  const std::string& Name() const { return name_; }
  int CodePage() const { return code_page_; }

  std::string ToUtf8(std::string_view stored) const;
  std::string FromUtf8(std::string_view text) const;
  // The longest length of at most `max` bytes of `stored` that ends on a
  // whole character of the code page.
  size_t CutLength(std::string_view stored, size_t max) const;

  // A stored string as an index key holds it, at most `max` bytes.
  std::string KeyText(std::string_view stored, bool upper, size_t max) const;
  // -1, 0 or 1 as `a` sorts before, with or after `b`.
  int Compare(std::string_view a, std::string_view b, bool ignore_case) const;

  uint8_t LowestByte() const { return lowest_byte_; }
  uint8_t HighestByte() const { return highest_byte_; }

  const TFormatSettings& Formats() const { return formats_; }

 private:
  TTableLocale(uint32_t locale_id, std::string name, int code_page);
  bool Load();
  void SortBytes();
  // Fills byte_to_utf16_ for a single-byte code page.
  void MapBytes();
  void MapToUtf16(std::string_view stored, char16_t* out) const;
  // Stored text as UTF-16: through the byte table when there is one, else
  // through the converter under the mutex.
  std::u16string Widen(std::string_view stored) const;
  void ReadFormats();

  // These expect the mutex held.
  size_t CutLengthLocked(std::string_view stored, size_t max) const;
  std::u16string ToUtf16(std::string_view stored) const;
  std::string FromUtf16(std::u16string_view text) const;
  // A character of the locale's formats as one byte of the code page, or
  // `fallback` when it takes more.
  char FormatByte(std::u16string_view character, char fallback) const;

  uint32_t locale_id_;
  std::string name_;
  int code_page_;
  bool single_byte_ = true;
  // Set once while loading: then single-byte text converts without ICU.
  bool byte_map_ready_ = false;
  std::array<char16_t, 256> byte_to_utf16_{};
  uint8_t lowest_byte_ = 0x00;
  uint8_t highest_byte_ = 0xFF;
  TFormatSettings formats_;

  mutable std::mutex mutex_;
  UConverter* converter_ = nullptr;
  UCollator* exact_ = nullptr;
  UCollator* ignore_case_ = nullptr;
  void* halfwidth_ = nullptr;  // ICU's transliterator handle is untyped
};

// The longest length of at most `max` bytes of a table's stored text that
// ends on a whole character: of `locale`'s code page, or of UTF-8 for a
// table without one (nullptr).
size_t StoredCutLength(const TTableLocale* locale, std::string_view stored, size_t max);

}  // namespace cairn
