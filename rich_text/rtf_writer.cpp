/*
 * Serialises a QTextDocument to RTF bytes in two passes over its blocks. CollectTables walks every
 * fragment first to fill the font table, the colour table and the list table writer, because the
 * header listing them is written before any text. WriteParagraph then walks the blocks again and
 * looks up each run's font and colour by index in those tables. Between runs, current_ holds the
 * character formatting already written, and WriteRunStyle emits only the control words that differ
 * from it. That state carries across \pard and \par, which leave character formatting as it is.
 */
#include "rich_text/rtf_writer.h"

#include <QHash>
#include <QTextBlock>
#include <QTextList>
#include <algorithm>
#include <optional>
#include <vector>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_font_table.h"
#include "rich_text/rtf_list_style.h"
#include "rich_text/rtf_list_table_writer.h"
#include "rich_text/rtf_output.h"
#include "rich_text/rtf_paragraph_style.h"
#include "rich_text/rtf_run_style.h"

namespace ombrel {
namespace {

// \fcharset values for the font table: one for the Symbol font, one for every other font.
constexpr int kSymbolCharset = 2;
constexpr int kAnsiCharset = 0;
// The bullet of the Symbol font, which rich-edit controls write.
constexpr uint8_t kSymbolBullet = 0xB7;
const QString kSymbolFontName = QStringLiteral("Symbol");

// A font table entry: the name as written, and the family word chosen from the style hint and the
// name of the first run that used it.
struct TWrittenFont {
  QString name;
  TRtfFontFamily family;
};

// Pictures and other objects stand in the text as U+FFFC; they are not written.
QString WrittenText(QString text) {
  text.remove(QChar::ObjectReplacementCharacter);
  return text;
}

// A block's length counts its paragraph mark.
bool IsEmpty(const QTextBlock& block) {
  // An empty block has length 1, only its paragraph mark, so it has no fragment to take formatting
  // from.
  return block.length() <= 1;
}

class TRtfWriter {
 public:
  explicit TRtfWriter(const QTextDocument& document)
      : document_(document), default_font_(document.defaultFont()) {}

  QByteArray Write();

 private:
  void CollectTables();
  void AddRunStyle(const TRtfRunStyle& style);
  int AddFont(const QString& name, QFont::StyleHint hint);
  int FontIndex(const QString& name) const;
  void AddColor(const std::optional<QColor>& color);
  int ColorIndex(const std::optional<QColor>& color) const;

  void WriteFontTable();
  void WriteColorTable();
  void WriteParagraph(const QTextBlock& block);
  void WriteNumbering(const QTextBlock& block, const TRtfParagraphStyle& style);
  void WriteRunStyle(const TRtfRunStyle& style);

  const QTextDocument& document_;
  const QFont default_font_;
  TRtfOutput out_;
  // A font's position in fonts_ is its RTF number \fN. font_index_ maps a family name back to that
  // number.
  std::vector<TWrittenFont> fonts_;
  QHash<QString, int> font_index_;
  std::vector<QColor> colors_;  // the colour table's entries after the automatic one
  // Keyed by rgb(), so two colours with the same red, green and blue share one entry. A colour's
  // table number is its position in colors_ plus one.
  QHash<QRgb, int> color_index_;
  // The Symbol font's number, or -1 while no bullet list has been seen.
  int symbol_font_ = -1;
  TRtfListTableWriter lists_;
  TRtfRunStyle current_;  // the character formatting in force in the RTF
  // Forces \f and \fs on the first run, since current_ starts from the struct's defaults rather
  // than from anything written.
  bool first_run_ = true;
};

QByteArray TRtfWriter::Write() {
  CollectTables();
  out_.OpenGroup();
  out_.Word("rtf", 1);
  out_.Word("ansi");
  out_.Word("ansicpg", 1252);
  // \deff0 names font 0, which CollectTables fills with the document's default font before any
  // other.
  out_.Word("deff", 0);
  WriteFontTable();
  out_.LineBreak();
  WriteColorTable();
  out_.LineBreak();
  lists_.Write(out_);
  // The toolkit's tab distance is wider than the half inch word processors
  // assume when a document gives none.
  const qreal tab_distance = document_.defaultTextOption().tabStopDistance();
  // Pixels are converted to twips. A distance of zero or less writes no \deftab, and readers then
  // use their own default.
  if (tab_distance > 0) out_.Word("deftab", qRound(tab_distance * kTwipsPerPixel));
  out_.Word("viewkind", 4);
  out_.Word("uc", 1);
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
    WriteParagraph(block);
  out_.CloseGroup();
  out_.LineBreak();
  return out_.Bytes();
}

void TRtfWriter::CollectTables() {
  // Added before anything else, so the default font gets number 0 even if no text uses it.
  AddFont(default_font_.family(), default_font_.styleHint());
  // In the order the text uses them; an empty paragraph uses its mark's.
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
      AddRunStyle(RunStyleOf(fragment.fragment().charFormat(), default_font_));
    // An empty paragraph has no fragments, so its mark's format is collected here. WriteParagraph
    // writes the same format for it, so its font and colours are in the tables.
    if (IsEmpty(block)) AddRunStyle(RunStyleOf(block.charFormat(), default_font_));
    const QTextList* list = block.textList();
    // Only the first bullet list adds Symbol; later bullet lists reuse symbol_font_.
    if (symbol_font_ < 0 && list != nullptr && IsBulletStyle(ListStyleOf(list->format()))) {
      symbol_font_ = AddFont(kSymbolFontName, QFont::AnyStyle);
    }
    // Only blocks that ParagraphStyleOf counts as list items register their list, which
    // WriteParagraph later turns into a \ls number through NumberOf.
    if (ParagraphStyleOf(block).IsListItem()) lists_.Add(list);
  }
}

void TRtfWriter::AddRunStyle(const TRtfRunStyle& style) {
  AddFont(style.family, style.hint);
  AddColor(style.color);
  AddColor(style.highlight);
}

// A name already present returns its first number, keeping the family from the hint seen first.
// Any new name, even an empty one, is appended.
int TRtfWriter::AddFont(const QString& name, QFont::StyleHint hint) {
  const int index = FontIndex(name);
  if (index >= 0) return index;
  fonts_.push_back({name, FontFamilyOf(hint, name)});
  font_index_.insert(name, static_cast<int>(fonts_.size()) - 1);
  return static_cast<int>(fonts_.size()) - 1;
}

int TRtfWriter::FontIndex(const QString& name) const {
  return font_index_.value(name, -1);
}

void TRtfWriter::AddColor(const std::optional<QColor>& color) {
  // None needs no entry, since it is the automatic colour, entry 0. A colour that already maps to
  // a nonzero number is a duplicate and is skipped.
  if (!color || ColorIndex(color) != 0) return;
  colors_.push_back(*color);
  // The number is the size after the push, so the first colour added becomes \cf1.
  color_index_.insert(color->rgb(), static_cast<int>(colors_.size()));
}

int TRtfWriter::ColorIndex(const std::optional<QColor>& color) const {
  // A colour missing from the table also gives 0, which writes as the automatic colour.
  return color ? color_index_.value(color->rgb(), 0) : 0;
}

void TRtfWriter::WriteFontTable() {
  out_.OpenGroup();
  out_.Word("fonttbl");
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const TWrittenFont& font = fonts_[i];
    out_.OpenGroup();
    out_.Word("f", static_cast<int>(i));
    out_.Word(WordOfFontFamily(font.family));
    // \fprq1 (fixed pitch) for the modern family, \fprq2 (variable pitch) for all others.
    out_.Word("fprq", font.family == TRtfFontFamily::kModern ? 1 : 2);
    out_.Word("fcharset", IsSymbolFont(font.name) ? kSymbolCharset : kAnsiCharset);
    out_.Name(font.name);
    out_.Raw(";");
    out_.CloseGroup();
  }
  out_.CloseGroup();
}

void TRtfWriter::WriteColorTable() {
  out_.OpenGroup();
  out_.Word("colortbl");
  out_.Raw(";");  // the automatic colour, \cf0
  for (const QColor& color : colors_) {
    out_.Word("red", color.red());
    out_.Word("green", color.green());
    out_.Word("blue", color.blue());
    out_.Raw(";");
  }
  out_.CloseGroup();
}

void TRtfWriter::WriteParagraph(const QTextBlock& block) {
  const TRtfParagraphStyle style = ParagraphStyleOf(block);
  // \pard clears the previous paragraph's properties, so each property below is written only when
  // it differs from zero or is present.
  out_.Word("pard");
  if (style.IsListItem()) WriteNumbering(block, style);
  const std::string_view alignment = WordOfAlignment(style.alignment);
  if (!alignment.empty()) out_.Word(alignment);
  if (style.first_line_twips != 0) out_.Word("fi", style.first_line_twips);
  if (style.left_twips != 0) out_.Word("li", style.left_twips);
  if (style.right_twips != 0) out_.Word("ri", style.right_twips);
  if (style.before_twips != 0) out_.Word("sb", style.before_twips);
  if (style.after_twips != 0) out_.Word("sa", style.after_twips);
  // A stop's kind word, when there is one, must come before its \tx, because a reader applies the
  // kind to the \tx that follows.
  for (const TRtfTabStop& stop : style.tab_stops) {
    const std::string_view type = WordOfTabType(stop.type);
    if (!type.empty()) out_.Word(type);
    out_.Word("tx", stop.twips);
  }
  // Word processors number the paragraph by its list and level; readers of
  // the rich-edit numbering above ignore these.
  if (style.IsListItem()) {
    out_.Word("ls", lists_.NumberOf(block.textList()));
    // \ilvl is written as one less than style.list_level: level 1 gives \ilvl0.
    out_.Word("ilvl", style.list_level - 1);
  }

  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QString text = WrittenText(fragment.fragment().text());
    // A fragment made only of object replacement characters writes nothing, not even its
    // formatting.
    if (text.isEmpty()) continue;
    WriteRunStyle(RunStyleOf(fragment.fragment().charFormat(), default_font_));
    out_.Text(text);
  }
  // An empty paragraph keeps its size through the formatting of its mark.
  if (IsEmpty(block)) WriteRunStyle(RunStyleOf(block.charFormat(), default_font_));
  out_.Word("par");
  out_.LineBreak();
}

// The number or bullet as a rich-edit control writes it: the text shown
// ({\pntext...}) for readers without lists, and the numbering itself.
void TRtfWriter::WriteNumbering(const QTextBlock& block, const TRtfParagraphStyle& style) {
  const bool bullet = IsBulletStyle(style.list_style);
  // Bullets use the Symbol font that CollectTables added for the first bullet list; numbers use
  // font 0.
  const int font = bullet ? symbol_font_ : 0;
  out_.OpenGroup();
  out_.Word("pntext");
  out_.Word("f", font);
  if (bullet) {
    out_.HexByte(kSymbolBullet);
  } else {
    out_.Text(ListLabelText(ListItemLabel(block)));
  }
  out_.Word("tab");
  out_.CloseGroup();

  out_.OpenGroup();
  out_.Star();
  out_.Word("pn");
  if (bullet) {
    out_.Word("pnlvlblt");
    out_.Word("pnf", font);
    out_.Word("pnindent", 0);
    out_.Word("pnstart", style.list_start);
    out_.OpenGroup();
    out_.Word("pntxtb");
    out_.HexByte(kSymbolBullet);
    out_.CloseGroup();
  } else {
    out_.Word("pnlvlbody");
    out_.Word("pnf", font);
    out_.Word("pnindent", 0);
    out_.Word("pnstart", style.list_start);
    out_.Word(PnWordOfListStyle(style.list_style));
    const QTextListFormat list_format = block.textList()->format();
    const QString suffix = ListLabelText(ListNumberSuffixOf(list_format));
    const QString prefix = ListLabelText(list_format.numberPrefix());
    // Empty suffixes and prefixes are left out. \pntxta holds the text after the number, \pntxtb
    // the text before it.
    if (!suffix.isEmpty()) {
      out_.OpenGroup();
      out_.Word("pntxta");
      out_.Text(suffix);
      out_.CloseGroup();
    }
    if (!prefix.isEmpty()) {
      out_.OpenGroup();
      out_.Word("pntxtb");
      out_.Text(prefix);
      out_.CloseGroup();
    }
  }
  out_.CloseGroup();
}

void TRtfWriter::WriteRunStyle(const TRtfRunStyle& style) {
  // Families are compared by name. A name not in the table writes \f0, through max(0, -1).
  if (first_run_ || style.family != current_.family) {
    out_.Word("f", std::max(0, FontIndex(style.family)));
  }
  if (first_run_ || style.half_points != current_.half_points) {
    out_.Word("fs", style.half_points);
  }
  // On the first run current_ still holds the defaults: not bold, not italic, no underline or
  // strike, baseline. These match RTF's own starting state, so only attributes that are set get
  // written.
  if (style.bold != current_.bold) out_.Word(style.bold ? "b" : "b0");
  if (style.italic != current_.italic) out_.Word(style.italic ? "i" : "i0");
  if (style.underline != current_.underline) out_.Word(style.underline ? "ul" : "ulnone");
  if (style.strike != current_.strike) out_.Word(style.strike ? "strike" : "strike0");
  if (style.vertical != current_.vertical) {
    switch (style.vertical) {
      case TRtfVerticalPosition::kSuperscript:
        out_.Word("super");
        break;
      case TRtfVerticalPosition::kSubscript:
        out_.Word("sub");
        break;
      case TRtfVerticalPosition::kBaseline:
        out_.Word("nosupersub");
        break;
    }
  }
  // Colours are compared by table number, not by value. None and any colour missing from the table
  // both count as 0, so changing between them writes nothing.
  if (ColorIndex(style.color) != ColorIndex(current_.color)) {
    out_.Word("cf", ColorIndex(style.color));
  }
  if (ColorIndex(style.highlight) != ColorIndex(current_.highlight)) {
    out_.Word("highlight", ColorIndex(style.highlight));
  }
  // The whole style is kept, so the next run is compared with this one even in fields that wrote
  // no word.
  current_ = style;
  first_run_ = false;
}

}  // namespace

QByteArray WriteRtf(const QTextDocument& document) {
  // Each call builds a fresh writer, so no table or run state carries over from one document to
  // the next.
  return TRtfWriter(document).Write();
}

}  // namespace ombrel
