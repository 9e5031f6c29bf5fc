/*
 * Gives each table locale ICU's view of it: `Find` maps a Windows locale identifier to an ICU
 * locale name and caches one loaded `TTableLocale` per identifier. `Load` opens a code-page
 * converter, two collators and a full-width-to-half-width transliterator. It then builds a byte
 * table for single-byte code pages, finds the lowest and highest collating bytes, and reads
 * number, date and time formats. Conversions, cut lengths, key texts and comparisons all go
 * through those ICU objects. Calls that use the stateful converter or transliterator after loading
 * hold `mutex_`; single-byte text skips both through the byte table once `byte_map_ready_` is set.
 */
#include "engine/core/table_locale.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/core/ansi_code_page.h"
#include "engine/core/utf8.h"

namespace cairn {
namespace {

// Code page 1252 gives "windows-1252"; `kCodePageUtf8` gives "UTF-8".
std::string ConverterName(int code_page) {
  return code_page == kCodePageUtf8 ? "UTF-8" : "windows-" + std::to_string(code_page);
}

// An ICU date or time pattern as the engine's format: the runs of the
// fields it keeps, the first separator written as `separator_mark` ('/' in
// dates, ':' in times), AM/PM as "AMPM". Quoted text and other fields (era,
// weekday, time zone) are dropped. Empty when a needed field is missing.
std::string EngineFormat(std::u16string_view pattern, std::u16string_view keep, char separator_mark,
                         char16_t* separator) {
  std::string out;
  bool quoted = false;
  bool after_field = false;  // a separator mark goes only between fields
  bool pending_separator = false;
  for (size_t i = 0; i < pattern.size();) {
    char16_t c = pattern[i];
    if (c == u'\'') {
      quoted = !quoted;
      ++i;
      continue;
    }
    if (quoted) {
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c)
      ++run;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter) {
      // Only the first non-space punctuation is recorded as the separator; plain, no-break and
      // narrow no-break spaces never are. Example: for "dd.MM.yy" it is '.'.
      if (c != u' ' && c != u'\u00A0' && c != u'\u202F' && *separator == 0) *separator = c;
      // A separator is only written once the next kept field arrives, so leading and trailing
      // punctuation add nothing. Example: "dd.MM.yy" becomes "dd/MM/yyyy".
      if (after_field) pending_separator = true;
    } else if (c == u'a') {
      // Before any field the marker takes a trailing space, after one a leading space. Example:
      // "h:mm a" becomes "h:mm AMPM"; the trim below drops a space left at the end.
      out += out.empty() ? "AMPM " : " AMPM";
      after_field = false;
      pending_separator = false;
    } else if (keep.find(c) != std::u16string_view::npos) {
      if (pending_separator) out += separator_mark;
      after_field = true;
      pending_separator = false;
      char engine_letter = c == u'L'                             ? 'M'
                           : c == u'H' || c == u'k' || c == u'K' ? 'h'
                                                                 : static_cast<char>(c);
      // Years are always four letters; other fields keep one or two, so "MMMM" becomes "MM".
      size_t length = engine_letter == 'y' ? 4 : std::min<size_t>(run, 2);
      out.append(length, engine_letter);
    }
    i += run;
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// True when each letter of `letters` appears somewhere in `format`, in any order.
bool HasAll(const std::string& format, std::string_view letters) {
  return std::all_of(letters.begin(), letters.end(),
                     [&](char c) { return format.find(c) != std::string::npos; });
}

// A text read from the locale's date format of the given styles by `read`
// (an ICU call filling a buffer of `capacity` units); empty on failure.
template <typename TRead>
std::u16string ReadDateFormat(UDateFormatStyle time_style, UDateFormatStyle date_style,
                              const char* locale, size_t capacity, TRead read) {
  UErrorCode error = U_ZERO_ERROR;
  // udat_open takes the time style first, then the date style; a failed open leaves nothing to
  // close.
  UDateFormat* format = udat_open(time_style, date_style, locale, nullptr, 0, nullptr, 0, &error);
  if (U_FAILURE(error)) return {};
  std::u16string text(capacity, u'\0');
  int32_t length = read(format, text.data(), static_cast<int32_t>(text.size()), &error);
  udat_close(format);
  if (U_FAILURE(error)) return {};
  // A text longer than `capacity` makes ICU report a buffer overflow, so such a text comes back
  // empty.
  text.resize(static_cast<size_t>(length));
  return text;
}

std::u16string PatternOf(UDateFormatStyle time_style, UDateFormatStyle date_style,
                         const char* locale) {
  return ReadDateFormat(time_style, date_style, locale, 256,
                        [](UDateFormat* format, UChar* out, int32_t size, UErrorCode* error) {
                          return udat_toPattern(format, false, out, size, error);
                        });
}

// `which` is an index into ICU's AM/PM symbols: 0 for AM, 1 for PM.
std::u16string AmPm(const char* locale, int which) {
  return ReadDateFormat(UDAT_SHORT, UDAT_NONE, locale, 64,
                        [which](UDateFormat* format, UChar* out, int32_t size, UErrorCode* error) {
                          return udat_getSymbols(format, UDAT_AM_PMS, which, out, size, error);
                        });
}

std::u16string NumberSymbol(const char* locale, UNumberFormatSymbol which) {
  UErrorCode error = U_ZERO_ERROR;
  UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &error);
  if (U_FAILURE(error)) return {};
  std::u16string symbol(16, u'\0');
  int32_t length =
      unum_getSymbol(format, which, symbol.data(), static_cast<int32_t>(symbol.size()), &error);
  unum_close(format);
  if (U_FAILURE(error)) return {};
  symbol.resize(static_cast<size_t>(length));
  return symbol;
}

}  // namespace

std::shared_ptr<const TTableLocale> TTableLocale::Find(uint16_t language_id, uint16_t sort_id) {
  static std::mutex mutex;
  static std::map<uint32_t, std::shared_ptr<const TTableLocale>> known;
  // Example: LanguageID 0x0407 with SortID 1 gives 0x00010407.
  const uint32_t locale_id = language_id + (uint32_t{sort_id} << 16);
  std::lock_guard<std::mutex> lock(mutex);
  auto found = known.find(locale_id);
  // A cached nullptr is returned too, so an identifier ICU cannot serve is looked up only once.
  if (found != known.end()) return found->second;
  std::shared_ptr<const TTableLocale> locale;
  char name[ULOC_FULLNAME_CAPACITY];
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = uloc_getLocaleForLCID(locale_id, name, sizeof name, &error);
  // LanguageID 0 is no locale at all; ICU's answer for it ("root") is no
  // table locale either.
  if (language_id != 0 && U_SUCCESS(error) && error != U_STRING_NOT_TERMINATED_WARNING &&
      length > 0) {
    std::shared_ptr<TTableLocale> made(
        new TTableLocale(locale_id, name, AnsiCodePageOf(language_id)));
    // On a failed load `made` is dropped here, and its destructor closes whatever `Load` had
    // opened.
    if (made->Load()) locale = std::move(made);
  }
  // Both loaded locales and nullptr are stored under the static mutex, so concurrent callers share
  // one instance per identifier.
  known.emplace(locale_id, locale);
  return locale;
}

TTableLocale::TTableLocale(uint32_t locale_id, std::string name, int code_page)
    : locale_id_(locale_id), name_(std::move(name)), code_page_(code_page) {}

TTableLocale::~TTableLocale() {
  // Each handle may still be null when `Load` stopped early, so each is closed only if it was
  // opened.
  if (halfwidth_ != nullptr) utrans_close(static_cast<UTransliterator*>(halfwidth_));
  if (ignore_case_ != nullptr) ucol_close(ignore_case_);
  if (exact_ != nullptr) ucol_close(exact_);
  if (converter_ != nullptr) ucnv_close(converter_);
}

bool TTableLocale::Load() {
  UErrorCode error = U_ZERO_ERROR;
  converter_ = ucnv_open(ConverterName(code_page_).c_str(), &error);
  if (U_FAILURE(error)) return false;
  // As the platform converts: a character the code page lacks becomes its
  // best fit, or '?'.
  ucnv_setFallback(converter_, true);
  ucnv_setSubstChars(converter_, "?", 1, &error);
  // True for code pages such as windows-1252; false for UTF-8 and double-byte code pages. It
  // selects the byte table and the fast cut-length path.
  single_byte_ = ucnv_getMaxCharSize(converter_) == 1;

  exact_ = ucol_open(name_.c_str(), &error);
  if (U_FAILURE(error)) return false;
  ignore_case_ = ucol_open(name_.c_str(), &error);
  if (U_FAILURE(error)) return false;
  // With these strengths "a" and "A" differ under `exact_` but are equal under `ignore_case_`.
  ucol_setStrength(exact_, UCOL_TERTIARY);
  ucol_setStrength(ignore_case_, UCOL_SECONDARY);

  const std::u16string_view id = u"Fullwidth-Halfwidth";
  halfwidth_ = utrans_openU(id.data(), static_cast<int32_t>(id.size()), UTRANS_FORWARD, nullptr, 0,
                            nullptr, &error);
  if (U_FAILURE(error)) return false;

  // The byte table is filled first, so the many comparisons of `SortBytes` take its lock-free
  // path; `ReadFormats` needs the converter opened above.
  if (single_byte_) MapBytes();
  SortBytes();
  ReadFormats();
  return true;
}

void TTableLocale::MapBytes() {
  for (int i = 0; i < 256; ++i) {
    const char byte = static_cast<char>(i);
    std::u16string text = ToUtf16(std::string_view(&byte, 1));
    // A byte the code page leaves undefined reads as the substitute.
    byte_to_utf16_[static_cast<size_t>(i)] = text.size() == 1 ? text[0] : u'\uFFFD';
  }
  // Set only after all 256 entries are written, because `Widen` and `Compare` read the table as
  // soon as this is true.
  byte_map_ready_ = true;
}

void TTableLocale::SortBytes() {
  std::array<uint8_t, 256> bytes;
  for (int i = 0; i < 256; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // A stable sort keeps bytes that collate equal in byte order, so ties settle `lowest_byte_` and
  // `highest_byte_` by byte value.
  std::stable_sort(bytes.begin(), bytes.end(), [this](uint8_t a, uint8_t b) {
    const char ca = static_cast<char>(a);
    const char cb = static_cast<char>(b);
    return Compare(std::string_view(&ca, 1), std::string_view(&cb, 1), false) < 0;
  });
  lowest_byte_ = bytes.front();
  highest_byte_ = bytes.back();
}

char TTableLocale::FormatByte(std::u16string_view character, char fallback) const {
  if (character.empty()) return fallback;
  std::string bytes = FromUtf16(character);
  // A '?' for any other character means the converter substituted it, so the fallback is used; so
  // is any result longer than one byte.
  if (bytes.size() != 1 || (bytes[0] == '?' && character != u"?")) return fallback;
  return bytes[0];
}

void TTableLocale::ReadFormats() {
  const char* locale = name_.c_str();
  // The fixed settings stay in force for each value the locale cannot supply as one byte, or whose
  // pattern lacks a needed field.
  const TFormatSettings& fixed = TFormatSettings::Fixed();
  formats_.decimal_separator =
      FormatByte(NumberSymbol(locale, UNUM_DECIMAL_SEPARATOR_SYMBOL), fixed.decimal_separator);
  // Grouping by a space the code page lacks (a narrow one) is grouping by a
  // blank.
  std::u16string group = NumberSymbol(locale, UNUM_GROUPING_SEPARATOR_SYMBOL);
  formats_.thousand_separator =
      FormatByte(group, group.size() == 1 && u_isspace(group[0]) ? ' ' : fixed.thousand_separator);

  char16_t date_separator = 0;
  std::string short_date =
      EngineFormat(PatternOf(UDAT_NONE, UDAT_SHORT, locale), u"dMLy", '/', &date_separator);
  // The locale's short date replaces the fixed one only when it has day, month and year.
  if (HasAll(short_date, "dMy")) {
    formats_.short_date_format = short_date;
    formats_.date_separator =
        FormatByte(std::u16string_view(&date_separator, 1), fixed.date_separator);
  }
  char16_t time_separator = 0;
  std::string short_time =
      EngineFormat(PatternOf(UDAT_SHORT, UDAT_NONE, locale), u"hHkKm", ':', &time_separator);
  char16_t unused = 0;
  // The medium time gives the long format with seconds; its separator is ignored because the short
  // time supplies it.
  std::string long_time =
      EngineFormat(PatternOf(UDAT_MEDIUM, UDAT_NONE, locale), u"hHkKms", ':', &unused);
  // Both time formats are taken together or not at all, so short and long never mix locale and
  // fixed patterns.
  if (HasAll(short_time, "hm") && HasAll(long_time, "hms")) {
    formats_.short_time_format = short_time;
    formats_.long_time_format = long_time;
    formats_.time_separator =
        FormatByte(std::u16string_view(&time_separator, 1), fixed.time_separator);
  }
  // The designators pass through the code page; a failed conversion leaves them empty.
  formats_.time_am = FromUtf16(AmPm(locale, 0));
  formats_.time_pm = FromUtf16(AmPm(locale, 1));
}

std::u16string TTableLocale::ToUtf16(std::string_view stored) const {
  // A byte yields at most two UTF-16 units; on a failed conversion the result is empty.
  std::u16string text(stored.size() * 2 + 1, u'\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter_, text.data(), static_cast<int32_t>(text.size()),
                                 stored.data(), static_cast<int32_t>(stored.size()), &error);
  text.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
  return text;
}

std::string TTableLocale::FromUtf16(std::u16string_view text) const {
  // A UTF-16 unit needs at most four bytes of any code page.
  std::string stored(text.size() * 4 + 1, '\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = ucnv_fromUChars(converter_, stored.data(), static_cast<int32_t>(stored.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &error);
  stored.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
  return stored;
}

std::u16string TTableLocale::Widen(std::string_view stored) const {
  // Without the byte table the shared converter is used, so the mutex is taken; with it each byte
  // maps to exactly one unit and no lock is needed.
  if (!byte_map_ready_) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ToUtf16(stored);
  }
  std::u16string text(stored.size(), u'\0');
  MapToUtf16(stored, text.data());
  return text;
}

std::string TTableLocale::ToUtf8(std::string_view stored) const {
  // UTF-8 tables need no conversion, only validation.
  if (code_page_ == kCodePageUtf8) return ValidUtf8(stored);
  const std::u16string text = Widen(stored);
  // Three bytes per UTF-16 unit covers every case: a surrogate pair takes two units and four
  // bytes.
  std::string out(text.size() * 3 + 1, '\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  // Unpaired surrogates and other ill-formed input become U+FFFD instead of failing the
  // conversion.
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  out.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
  return out;
}

std::string TTableLocale::FromUtf8(std::string_view text) const {
  if (code_page_ == kCodePageUtf8) return ValidUtf8(text);
  // UTF-8 never needs more UTF-16 units than it has bytes.
  std::u16string wide(text.size() + 1, u'\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return {};
  wide.resize(static_cast<size_t>(length));
  std::lock_guard<std::mutex> lock(mutex_);
  return FromUtf16(wide);
}

size_t TTableLocale::CutLength(std::string_view stored, size_t max) const {
  // Checked before locking, so short or single-byte text never waits on the mutex. Example: "abc"
  // with max 2 gives 2.
  if (stored.size() <= max || single_byte_) return std::min(stored.size(), max);
  std::lock_guard<std::mutex> lock(mutex_);
  return CutLengthLocked(stored, max);
}

size_t TTableLocale::CutLengthLocked(std::string_view stored, size_t max) const {
  if (stored.size() <= max || single_byte_) return std::min(stored.size(), max);
  if (code_page_ == kCodePageUtf8) return Utf8CutLength(stored, max);
  // Double-byte code pages: walk the characters from the start, since a
  // trail byte may look like a lead byte.
  ucnv_resetToUnicode(converter_);
  const char* start = stored.data();
  const char* at = start;
  const char* end = start + stored.size();
  size_t kept = 0;
  while (at < end) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_getNextUChar(converter_, &at, end, &error);
    const size_t length = static_cast<size_t>(at - start);
    // A character that would end past `max` is dropped whole. Example: 'a', a two-byte character,
    // 'b' with max 3 gives 3; with max 2 it gives 1.
    if (length > max) break;
    kept = length;
    // Undefined or illegal bytes still count as consumed and the walk goes on; any other error,
    // such as a character cut off at the end, stops it.
    if (U_FAILURE(error) && error != U_INVALID_CHAR_FOUND && error != U_ILLEGAL_CHAR_FOUND) break;
  }
  ucnv_resetToUnicode(converter_);
  return kept;
}

std::string TTableLocale::KeyText(std::string_view stored, bool upper, size_t max) const {
  // The lock covers the converter, the transliterator and `CutLengthLocked`; calling `CutLength`
  // here would lock the mutex a second time.
  std::lock_guard<std::mutex> lock(mutex_);
  std::u16string text = ToUtf16(stored);
  // Full-width forms to half-width ones; the transliteration may change the
  // length (a full-width katakana with its voiced mark), so it gets room.
  // Every character it changes lies at U+2000 or above: text without such
  // characters (most keys of alphabetic scripts) skips it.
  if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x2000; })) {
    int32_t length = static_cast<int32_t>(text.size());
    int32_t limit = length;
    // Room for the text to grow; `length` and `limit` are updated by ICU to the new size.
    text.resize(text.size() * 2 + 8);
    UErrorCode error = U_ZERO_ERROR;
    utrans_transUChars(static_cast<UTransliterator*>(halfwidth_), text.data(), &length,
                       static_cast<int32_t>(text.size()), 0, &limit, &error);
    text.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
  }
  if (upper) {
    // One code point at a time: a letter's simple capital, as the
    // platform's mapping keeps one character for one.
    std::u16string capitals;
    capitals.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      UChar32 c;
      // U16_NEXT joins surrogate pairs, so supplementary letters get their capitals too.
      U16_NEXT(text.data(), i, text.size(), c);
      c = u_toupper(c);
      if (U_IS_BMP(c)) {
        capitals += static_cast<char16_t>(c);
      } else {
        capitals += U16_LEAD(c);
        capitals += U16_TRAIL(c);
      }
    }
    text = std::move(capitals);
  }
  std::string key = FromUtf16(text);
  // The key is cut on a whole character of the code page, never inside a double-byte one.
  key.resize(CutLengthLocked(key, max));
  return key;
}

void TTableLocale::MapToUtf16(std::string_view stored, char16_t* out) const {
  for (size_t i = 0; i < stored.size(); ++i)
    out[i] = byte_to_utf16_[static_cast<uint8_t>(stored[i])];
}

int TTableLocale::Compare(std::string_view a, std::string_view b, bool ignore_case) const {
  const UCollator* collator = ignore_case ? ignore_case_ : exact_;
  // Comparing leaves a collator as it was, and may run on several threads.
  auto order = [collator](const char16_t* x, size_t x_size, const char16_t* y, size_t y_size) {
    const UCollationResult result =
        ucol_strcoll(collator, x, static_cast<int32_t>(x_size), y, static_cast<int32_t>(y_size));
    // Collapses ICU's result to -1, 0 or 1.
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
  };
  // Stored strings are short: single-byte text is mapped on the stack, as
  // every key comparison of an index does it.
  constexpr size_t kShort = 256;
  // The stack path needs the byte table and both strings within 256 bytes; otherwise `Widen`
  // allocates, and for multi-byte code pages it takes the mutex.
  if (byte_map_ready_ && a.size() <= kShort && b.size() <= kShort) {
    char16_t wide_a[kShort];
    char16_t wide_b[kShort];
    MapToUtf16(a, wide_a);
    MapToUtf16(b, wide_b);
    return order(wide_a, a.size(), wide_b, b.size());
  }
  const std::u16string wide_a = Widen(a);
  const std::u16string wide_b = Widen(b);
  return order(wide_a.data(), wide_a.size(), wide_b.data(), wide_b.size());
}

size_t StoredCutLength(const TTableLocale* locale, std::string_view stored, size_t max) {
  // A table without a locale stores UTF-8, so it is cut on UTF-8 characters.
  return locale ? locale->CutLength(stored, max) : Utf8CutLength(stored, max);
}

}  // namespace cairn
