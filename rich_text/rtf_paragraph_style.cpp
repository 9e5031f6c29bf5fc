#include "rich_text/rtf_paragraph_style.h"

#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <array>

#include "rich_text/list_numbering.h"

namespace ombrel {
namespace {

struct TAlignmentWord {
  std::string_view word;
  Qt::Alignment alignment;
};

// The first word of each alignment is the one written.
constexpr std::array<TAlignmentWord, 5> kAlignmentWords = {{
    {"ql", Qt::AlignLeft},
    {"qc", Qt::AlignHCenter},
    {"qr", Qt::AlignRight},
    {"qj", Qt::AlignJustify},
    {"qd", Qt::AlignJustify},
}};

// Paragraphs are read and written left to right, so the leading and trailing
// edges are the left and right ones.
Qt::Alignment HorizontalAlignment(Qt::Alignment alignment) {
  alignment &= Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignJustify) return Qt::AlignJustify;
  if (alignment & Qt::AlignHCenter) return Qt::AlignHCenter;
  if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) return Qt::AlignRight;
  return Qt::AlignLeft;
}

int Twips(qreal pixels) {
  return qRound(pixels * kTwipsPerPixel);
}

qreal Pixels(int twips) {
  return static_cast<qreal>(twips) / kTwipsPerPixel;
}

}  // namespace

std::string_view WordOfTabType(QTextOption::TabType type) {
  switch (type) {
    case QTextOption::RightTab:
      return "tqr";
    case QTextOption::CenterTab:
      return "tqc";
    case QTextOption::DelimiterTab:
      return "tqdec";
    default:
      return {};
  }
}

bool AlignmentOfWord(std::string_view word, Qt::Alignment& alignment) {
  const auto found = std::ranges::find(kAlignmentWords, word, &TAlignmentWord::word);
  if (found == kAlignmentWords.end()) return false;
  alignment = found->alignment;
  return true;
}

std::string_view WordOfAlignment(Qt::Alignment alignment) {
  alignment = HorizontalAlignment(alignment);
  if (alignment == Qt::AlignLeft) return {};
  const auto found = std::ranges::find(kAlignmentWords, alignment, &TAlignmentWord::alignment);
  return found != kAlignmentWords.end() ? found->word : std::string_view();
}

QTextBlockFormat BlockFormatOf(const TRtfParagraphStyle& style) {
  QTextBlockFormat format;
  format.setAlignment(style.alignment);
  if (!style.IsListItem()) {
    format.setLeftMargin(Pixels(style.left_twips));
    format.setTextIndent(Pixels(style.first_line_twips));
  }
  format.setRightMargin(Pixels(style.right_twips));
  format.setTopMargin(Pixels(style.before_twips));
  format.setBottomMargin(Pixels(style.after_twips));
  if (!style.tab_stops.empty()) {
    QList<QTextOption::Tab> tabs;
    for (const TRtfTabStop& stop : style.tab_stops) {
      // A decimal tab lines up the full stop of numbers.
      tabs.append(QTextOption::Tab(Pixels(stop.twips), stop.type,
                                   stop.type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
    }
    format.setTabPositions(tabs);
  }
  return format;
}

TRtfParagraphStyle ParagraphStyleOf(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  TRtfParagraphStyle style;
  style.alignment = HorizontalAlignment(format.alignment());
  style.before_twips = Twips(format.topMargin());
  style.after_twips = Twips(format.bottomMargin());
  style.right_twips = Twips(format.rightMargin());
  for (const QTextOption::Tab& tab : format.tabPositions())
    style.tab_stops.push_back({tab.type, Twips(tab.position)});
  const QTextList* list = block.textList();
  if (list != nullptr && ListStyleOf(list->format()) != QTextListFormat::ListStyleUndefined) {
    style.list_style = ListStyleOf(list->format());
    style.list_level = std::max(1, list->format().indent());
    style.left_twips = style.list_level * kListIndentTwips;
    style.first_line_twips = -kListHangTwips;
    style.list_start = ListItemNumber(block);
  } else {
    // The toolkit indents a block by its margin and by steps of the
    // document's indent width (a list item taken out of its list keeps the
    // list's steps); RTF has the one left indent for both.
    const qreal indent_width = block.document() != nullptr ? block.document()->indentWidth() : 0;
    style.left_twips = Twips(format.leftMargin() + format.indent() * indent_width);
    style.first_line_twips = Twips(format.textIndent());
  }
  return style;
}

}  // namespace ombrel
