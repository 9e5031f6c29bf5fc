/*
 * Fills the font table from the reader's calls. It also maps between RTF family words, the
 * toolkit's style hints and the names of well-known fonts. BeginFont starts an entry, which
 * SetFamily, SetCharset, SetCodePage and AppendName fill until EndFont or the next BeginFont.
 * Calls made between entries find no entry and do nothing. Lookups search small constant tables in
 * order, and the first matching row wins.
 */
#include "rich_text/rtf_font_table.h"

#include <algorithm>
#include <array>

#include "rich_text/rtf_clean_text.h"
#include "rich_text/rtf_code_page.h"

namespace ombrel {
namespace {

struct TFamilyWord {
  TRtfFontFamily family;
  std::string_view word;
  QFont::StyleHint hint;
};

// kNil, kTech and kBidi all share AnyStyle. Reading back from a hint would therefore find kNil
// first, which is why FontFamilyOf never looks up AnyStyle.
constexpr std::array<TFamilyWord, 8> kFamilyWords = {{
    {TRtfFontFamily::kNil, "fnil", QFont::AnyStyle},
    {TRtfFontFamily::kRoman, "froman", QFont::Serif},
    {TRtfFontFamily::kSwiss, "fswiss", QFont::SansSerif},
    {TRtfFontFamily::kModern, "fmodern", QFont::TypeWriter},
    {TRtfFontFamily::kScript, "fscript", QFont::Cursive},
    {TRtfFontFamily::kDecor, "fdecor", QFont::Decorative},
    {TRtfFontFamily::kTech, "ftech", QFont::AnyStyle},
    {TRtfFontFamily::kBidi, "fbidi", QFont::AnyStyle},
}};

struct TKnownFont {
  const char* name;
  TRtfFontFamily family;
};

// Fonts that a user picks often, with the family word processors give them.
constexpr std::array<TKnownFont, 24> kKnownFonts = {{
    {"Arial", TRtfFontFamily::kSwiss},
    {"Helvetica", TRtfFontFamily::kSwiss},
    {"Verdana", TRtfFontFamily::kSwiss},
    {"Tahoma", TRtfFontFamily::kSwiss},
    {"Calibri", TRtfFontFamily::kSwiss},
    {"Segoe UI", TRtfFontFamily::kSwiss},
    {"Trebuchet MS", TRtfFontFamily::kSwiss},
    {"MS Sans Serif", TRtfFontFamily::kSwiss},
    {"Liberation Sans", TRtfFontFamily::kSwiss},
    {"DejaVu Sans", TRtfFontFamily::kSwiss},
    {"Times New Roman", TRtfFontFamily::kRoman},
    {"Times", TRtfFontFamily::kRoman},
    {"Georgia", TRtfFontFamily::kRoman},
    {"Cambria", TRtfFontFamily::kRoman},
    {"Garamond", TRtfFontFamily::kRoman},
    {"Liberation Serif", TRtfFontFamily::kRoman},
    {"DejaVu Serif", TRtfFontFamily::kRoman},
    {"Courier New", TRtfFontFamily::kModern},
    {"Courier", TRtfFontFamily::kModern},
    {"Consolas", TRtfFontFamily::kModern},
    {"Lucida Console", TRtfFontFamily::kModern},
    {"Liberation Mono", TRtfFontFamily::kModern},
    {"DejaVu Sans Mono", TRtfFontFamily::kModern},
    {"Comic Sans MS", TRtfFontFamily::kScript},
}};

constexpr std::array<const char*, 4> kSymbolFonts = {"Symbol", "Wingdings", "Webdings", "Marlett"};

}  // namespace

bool FontFamilyOfWord(std::string_view word, TRtfFontFamily& family) {
  // The match is exact and case-sensitive.
  const auto found = std::ranges::find(kFamilyWords, word, &TFamilyWord::word);
  if (found == kFamilyWords.end()) return false;
  family = found->family;
  return true;
}

std::string_view WordOfFontFamily(TRtfFontFamily family) {
  const auto found = std::ranges::find(kFamilyWords, family, &TFamilyWord::family);
  // An enumerator with no row falls back to the first row's word, "fnil".
  return found != kFamilyWords.end() ? found->word : kFamilyWords[0].word;
}

QFont::StyleHint StyleHintOf(TRtfFontFamily family) {
  const auto found = std::ranges::find(kFamilyWords, family, &TFamilyWord::family);
  return found != kFamilyWords.end() ? found->hint : QFont::AnyStyle;
}

TRtfFontFamily FontFamilyOf(QFont::StyleHint hint, const QString& name) {
  // A hint decides first, so Serif gives kRoman whatever the name is. A hint with no row falls
  // through to the name checks.
  if (hint != QFont::AnyStyle) {
    const auto found = std::ranges::find(kFamilyWords, hint, &TFamilyWord::hint);
    if (found != kFamilyWords.end()) return found->family;
  }
  // Symbol fonts are checked before the known fonts and map to kTech.
  if (IsSymbolFont(name)) return TRtfFontFamily::kTech;
  const auto known = std::ranges::find_if(kKnownFonts, [&](const TKnownFont& font) {
    // Whole names are compared, ignoring case: "arial" matches Arial, but "Arial Black" matches
    // nothing.
    return name.compare(QLatin1String(font.name), Qt::CaseInsensitive) == 0;
  });
  return known != kKnownFonts.end() ? known->family : TRtfFontFamily::kNil;
}

bool IsSymbolFont(const QString& name) {
  return std::ranges::any_of(kSymbolFonts, [&](const char* symbol) {
    return name.compare(QLatin1String(symbol), Qt::CaseInsensitive) == 0;
  });
}

int TRtfFont::CodePage() const {
  // An explicit \cpg wins over the character set. A font with neither (charset -1) falls to
  // CodePageOfCharset's default case and gives 0, the document's code page.
  return code_page > 0 ? code_page : CodePageOfCharset(charset);
}

void TRtfFontTable::BeginFont(int number) {
  EndFont();
  // A negative number starts no entry. Once kMaxFonts fonts are held, a new number is ignored, but
  // one already held can still be redefined. After EndFont, the properties up to the next \f are
  // dropped.
  if (number < 0 || (fonts_.size() >= kMaxFonts && !fonts_.contains(number))) return;
  // Redefining a number replaces the earlier entry with defaults.
  fonts_[number] = TRtfFont{};
  entry_ = number;
  entry_name_.clear();
  name_done_ = false;
}

void TRtfFontTable::SetFamily(TRtfFontFamily family) {
  if (TRtfFont* font = Entry()) font->family = family;
}

void TRtfFontTable::SetCharset(int charset) {
  if (TRtfFont* font = Entry()) font->charset = charset;
}

void TRtfFontTable::SetCodePage(int code_page) {
  if (TRtfFont* font = Entry()) font->code_page = code_page;
}

void TRtfFontTable::AppendName(const QString& text) {
  TRtfFont* font = Entry();
  // Text for this entry after its semicolon is ignored.
  if (font == nullptr || name_done_) return;
  const qsizetype end = text.indexOf(QLatin1Char(';'));
  name_done_ = end >= 0;
  // "Arial;" keeps "Arial" and ends the name. Text without a semicolon is appended whole, and the
  // truncate caps the name as it builds up across calls.
  entry_name_ += text.left(std::min(end >= 0 ? end : text.size(), kMaxNameLength));
  entry_name_.truncate(kMaxNameLength);
  // The name is kept clean as it grows, so that it is ready however the
  // table ends. A name is one line of text: tabs and line breaks are left out.
  QString name = CleanText(entry_name_);
  name.remove(QLatin1Char('\t'));
  name.remove(QChar(QChar::LineSeparator));
  font->name = name.trimmed();
}

void TRtfFontTable::EndFont() {
  // With -1, Entry and CodePageOfEntry find no entry until the next BeginFont.
  entry_ = -1;
}

int TRtfFontTable::CodePageOfEntry() const {
  const TRtfFont* font = Find(entry_);
  // Gives 0 between entries and for an entry that was not kept.
  return font != nullptr ? font->CodePage() : 0;
}

const TRtfFont* TRtfFontTable::Find(int number) const {
  auto found = fonts_.find(number);
  return found != fonts_.end() ? &found->second : nullptr;
}

TRtfFont* TRtfFontTable::Entry() {
  if (entry_ < 0) return nullptr;
  auto found = fonts_.find(entry_);
  return found != fonts_.end() ? &found->second : nullptr;
}

}  // namespace ombrel
