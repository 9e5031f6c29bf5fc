// The font table of an RTF document (\fonttbl): for each font number its
// name, its family (\fnil, \froman, \fswiss...) and its character set or code
// page. Also the link between RTF font families and the toolkit's style
// hints, which both directions use.
#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <string_view>

namespace ombrel {

enum class TRtfFontFamily { kNil, kRoman, kSwiss, kModern, kScript, kDecor, kTech, kBidi };

// The family of a control word of the font table (such as "fswiss"), if it is one.
bool FontFamilyOfWord(std::string_view word, TRtfFontFamily& family);
std::string_view WordOfFontFamily(TRtfFontFamily family);
QFont::StyleHint StyleHintOf(TRtfFontFamily family);
// The family for a style hint, or, when the hint tells none, the family of
// a well-known font of that name (\fnil when it is not known).
TRtfFontFamily FontFamilyOf(QFont::StyleHint hint, const QString& name);
// Symbol fonts are written with the symbol character set (\fcharset2).
bool IsSymbolFont(const QString& name);

struct TRtfFont {
  QString name;
  TRtfFontFamily family = TRtfFontFamily::kNil;
  int charset = -1;   // -1: none given
  int code_page = 0;  // \cpgN; 0: none given
  // The code page of the font's bytes; 0 when it is the document's.
  int CodePage() const;
};

// Filled while the reader is in the font table: each entry starts at its
// \fN and collects its name up to the semicolon; it ends at the next entry or
// at the end of its group.
class TRtfFontTable {
 public:
  void BeginFont(int number);
  void SetFamily(TRtfFontFamily family);
  void SetCharset(int charset);
  void SetCodePage(int code_page);
  void AppendName(const QString& text);
  void EndFont();
  // The code page of the entry being read; 0 when it is the document's.
  int CodePageOfEntry() const;

  const TRtfFont* Find(int number) const;

 private:
  TRtfFont* Entry();

  // Font names are short (the system's are at most 31 characters); what a
  // name has beyond this is left out.
  static constexpr qsizetype kMaxNameLength = 256;
  // Word processors list a few tens of fonts. Fonts beyond this many are not
  // kept (their text shows in the default font): the toolkit tells formats
  // apart by their font family slowly, in time growing with the number of
  // families.
  static constexpr size_t kMaxFonts = 1000;

  std::map<int, TRtfFont> fonts_;
  int entry_ = -1;      // the number of the entry being read, -1 between entries
  QString entry_name_;  // its name as read, before cleaning
  bool name_done_ = false;
};

}  // namespace ombrel
