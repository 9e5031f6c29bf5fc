/*
 * Builds the text lines that the RTF tests compare. SummaryOf walks every block of a document and
 * starts each line with BlockDescription: ParagraphOf's alignment and list part, then any non-zero
 * margins, spacing and tab stops. It then appends the block's fragments, grouped by the string
 * LooksOf gives for each. Neighbouring fragments with equal strings merge into one quoted run, so
 * documents that split text differently but look the same give equal lines.
 */
#include "tests/rich_text/rtf_document_summary.h"

#include <QTextBlock>
#include <QTextList>
#include <sstream>

#include "rich_text/list_numbering.h"

namespace ombrel::rtf_test {
namespace {

// Tabs and line breaks shown as \t and \n.
std::string Visible(QString text) {
  // Written as backslash escapes so that a run's text stays on its single summary line.
  text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
  text.replace(QChar(QChar::LineSeparator), QLatin1String("\\n"));
  return text.toStdString();
}

std::string AlignmentName(Qt::Alignment alignment) {
  // Checked in this order, so the first matching bit wins; a value with no justify, centre or
  // right bit, including zero, counts as left.
  if (alignment & Qt::AlignJustify) return "justify";
  if (alignment & Qt::AlignHCenter) return "centre";
  if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) return "right";
  return "left";
}

std::string ListName(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListDisc:
      return "disc";
    case QTextListFormat::ListCircle:
      return "circle";
    case QTextListFormat::ListSquare:
      return "square";
    case QTextListFormat::ListDecimal:
      return "decimal";
    case QTextListFormat::ListLowerAlpha:
      return "lower-alpha";
    case QTextListFormat::ListUpperAlpha:
      return "upper-alpha";
    case QTextListFormat::ListLowerRoman:
      return "lower-roman";
    case QTextListFormat::ListUpperRoman:
      return "upper-roman";
    // Covers ListStyleUndefined and any style not named above.
    default:
      return "none";
  }
}

std::string BlockDescription(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  std::ostringstream out;
  out << ParagraphOf(block);
  // For a list item, the left margin and first-line indent are not printed; only the list's level
  // from ParagraphOf appears.
  if (block.textList() == nullptr) {
    if (format.leftMargin() != 0) out << " left " << format.leftMargin();
    if (format.textIndent() != 0) out << " first " << format.textIndent();
  }
  if (format.rightMargin() != 0) out << " right " << format.rightMargin();
  if (format.topMargin() != 0) out << " before " << format.topMargin();
  if (format.bottomMargin() != 0) out << " after " << format.bottomMargin();
  for (const QTextOption::Tab& tab : format.tabPositions()) {
    // Indexed by tab.type, so a left tab gets no prefix: a left tab at 72 prints " tab 72".
    static const char* const kTypes[] = {"", "r", "c", "d"};  // left, right, centre, decimal
    out << " tab " << kTypes[tab.type] << tab.position;
  }
  return out.str();
}

}  // namespace

std::string ParagraphOf(const QTextBlock& block) {
  std::ostringstream out;
  out << AlignmentName(block.blockFormat().alignment());
  if (const QTextList* list = block.textList()) {
    out << " list " << ListName(ListStyleOf(list->format())) << '/' << list->format().indent()
        << " #" << ListItemNumber(block);
    // A label of its own (not the number and a full stop) as it shows.
    if (list->format().hasProperty(QTextFormat::ListNumberPrefix) ||
        list->format().hasProperty(QTextFormat::ListNumberSuffix)) {
      out << " \"" << ListItemLabel(block).toStdString() << '"';
    }
  }
  return out.str();
}

std::string LooksOf(const QTextCharFormat& format, const QFont& default_font) {
  // Only the first family counts; with none set, the default font's family is used.
  const QStringList families = format.fontFamilies().toStringList();
  std::ostringstream out;
  out << (families.isEmpty() ? default_font.family() : families.first()).toStdString() << ' '
      << (format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                         : default_font.pointSizeF());
  // Any weight of DemiBold (600) or more counts as bold, so Medium (500) does not.
  const bool bold = format.hasProperty(QTextFormat::FontWeight)
                        ? format.fontWeight() >= QFont::DemiBold
                        : default_font.bold();
  const bool italic =
      format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : default_font.italic();
  const bool underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                             ? format.fontUnderline()
                             : default_font.underline();
  const bool strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut()
                                                                     : default_font.strikeOut();
  if (bold) out << " b";
  if (italic) out << " i";
  if (underline) out << " u";
  if (strike) out << " s";
  // Vertical alignment has no fallback to the default font; it shows only when the format sets it.
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) out << " sup";
  if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) out << " sub";
  // A colour is printed only when the format sets a brush with a style, so an inherited colour
  // adds nothing.
  if (format.hasProperty(QTextFormat::ForegroundBrush) &&
      format.foreground().style() != Qt::NoBrush) {
    out << ' ' << format.foreground().color().name().toStdString();
  }
  if (format.hasProperty(QTextFormat::BackgroundBrush) &&
      format.background().style() != Qt::NoBrush) {
    out << " on " << format.background().color().name().toStdString();
  }
  return out.str();
}

// Returns one string per block in document order, so a block's blockNumber indexes its line.
std::vector<std::string> SummaryOf(const QTextDocument& document) {
  std::vector<std::string> lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    std::string line = BlockDescription(block) + ":";
    std::string run_text;
    std::string run_format;
    // The pending run's text is written only when non-empty. An empty block therefore gives just
    // its description and a colon.
    auto flush = [&] {
      if (!run_text.empty()) line += " \"" + run_text + "\"{" + run_format + "}";
      run_text.clear();
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const std::string format = LooksOf(it.fragment().charFormat(), document.defaultFont());
      // On the first fragment run_format is still empty, so this flush finds no text and writes
      // nothing.
      if (format != run_format) flush();
      run_format = format;
      run_text += Visible(it.fragment().text());
    }
    // Writes the block's last run, which no later format change has flushed.
    flush();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ombrel::rtf_test
