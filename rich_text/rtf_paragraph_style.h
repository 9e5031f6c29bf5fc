// The paragraph formatting that RTF carries (alignment, indents, spacing,
// tab stops, list membership) and its conversion to and from the toolkit's blocks.
// Lengths are in twips (1/1440 inch); the document's are in pixels at 96
// to the inch, 15 twips each.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextListFormat>
#include <QTextOption>
#include <string_view>
#include <vector>

namespace ombrel {

inline constexpr int kTwipsPerPixel = 15;
// Each list level is indented by this much (\li720 for the first), the
// number or bullet hanging in front (\fi-360).
inline constexpr int kListIndentTwips = 720;
inline constexpr int kListHangTwips = 360;
inline constexpr int kMaxListLevel = 9;
// A list's number not given: lists may start at 0.
inline constexpr int kNoListStart = -1;

// A tab stop: its kind (\tqr right, \tqc centre, \tqdec decimal, or left)
// and its place (\txN).
struct TRtfTabStop {
  QTextOption::TabType type = QTextOption::LeftTab;
  int twips = 0;

  bool operator==(const TRtfTabStop& other) const = default;
};

// The words of a tab stop's kind: "tqr", "tqc", "tqdec"; empty for a left one.
std::string_view WordOfTabType(QTextOption::TabType type);

struct TRtfParagraphStyle {
  Qt::Alignment alignment = Qt::AlignLeft;
  int left_twips = 0;
  int right_twips = 0;
  int first_line_twips = 0;
  int before_twips = 0;
  int after_twips = 0;
  // ListStyleUndefined when the paragraph is in no list.
  QTextListFormat::Style list_style = QTextListFormat::ListStyleUndefined;
  int list_level = 0;   // 1 for a list's outermost level
  int list_number = 0;  // the word processor's list (\lsN); 0 for a rich-edit list
  // The number of a rich-edit list's paragraph when its numbering gives it
  // (\pnstartN), the number of the first item of a word processor's list
  // level (\levelstartat); kNoListStart when not given.
  int list_start = kNoListStart;
  // The text of a word processor's list number, each level's number
  // standing as the character of its index (TRtfListTable::LabelOf); empty
  // for the toolkit's (the number and a full stop).
  QString list_label;
  std::vector<TRtfTabStop> tab_stops;  // in the order given

  bool IsListItem() const { return list_style != QTextListFormat::ListStyleUndefined; }
  bool operator==(const TRtfParagraphStyle& other) const = default;
};

// Whether `word` is an alignment control word (\ql, \qc, \qr, \qj, \qd).
// Justified (and distributed) paragraphs stay justified.
bool AlignmentOfWord(std::string_view word, Qt::Alignment& alignment);
// The control word of an alignment, empty for left (RTF's default).
std::string_view WordOfAlignment(Qt::Alignment alignment);

// The block format of a paragraph; a list item takes its indent from its list.
QTextBlockFormat BlockFormatOf(const TRtfParagraphStyle& style);
TRtfParagraphStyle ParagraphStyleOf(const QTextBlock& block);

}  // namespace ombrel
