#include "rich_text/rtf_list_table_writer.h"

#include <QTextList>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_list_style.h"
#include "rich_text/rtf_output.h"
#include "rich_text/rtf_paragraph_style.h"

namespace ombrel {
namespace {

constexpr char16_t kBullet = 0x2022;

// One level of a list's \list. The toolkit numbers each list by itself, so
// a level's label is its own number, from the list's start, with the
// list's text around it.
void WriteLevel(TRtfOutput& out, const QTextListFormat& format, int level) {
  const QTextListFormat::Style style = ListStyleOf(format);
  const bool bullet = IsBulletStyle(style);
  out.OpenGroup();
  out.Word("listlevel");
  out.Word("levelnfc", LevelNumberingOfListStyle(style));
  out.Word("levelnfcn", LevelNumberingOfListStyle(style));
  out.Word("leveljc", 0);
  out.Word("leveljcn", 0);
  out.Word("levelfollow", 0);  // a tab after the number
  out.Word("levelstartat", ListStartOf(format));
  // \leveltext: its length as its first character, then the text with the
  // level's number as the character \'0K; \levelnumbers: where that is.
  // The length is one byte: the text around the number keeps what fits.
  const QString prefix = bullet ? QString() : ListLabelText(format.numberPrefix());
  const QString suffix = bullet ? QString() : ListLabelText(ListNumberSuffixOf(format));
  out.OpenGroup();
  out.Word("leveltext");
  if (bullet) {
    out.HexByte(1);
    out.Text(QString(QChar(kBullet)));
  } else {
    out.HexByte(static_cast<uint8_t>(prefix.size() + 1 + suffix.size()));
    out.Text(prefix);
    out.HexByte(static_cast<uint8_t>(level));
    out.Text(suffix);
  }
  out.Raw(";");
  out.CloseGroup();
  out.OpenGroup();
  out.Word("levelnumbers");
  if (!bullet) out.HexByte(static_cast<uint8_t>(prefix.size() + 1));
  out.Raw(";");
  out.CloseGroup();
  out.Word("fi", -kListHangTwips);
  out.Word("li", (level + 1) * kListIndentTwips);
  out.CloseGroup();
}

}  // namespace

void TRtfListTableWriter::Add(const QTextList* list) {
  if (numbers_.contains(list)) return;
  lists_.push_back(list);
  numbers_.insert(list, static_cast<int>(lists_.size()));
}

int TRtfListTableWriter::NumberOf(const QTextList* list) const {
  return numbers_.value(list, 0);
}

void TRtfListTableWriter::Write(TRtfOutput& out) const {
  if (lists_.empty()) return;
  out.OpenGroup();
  out.Star();
  out.Word("listtable");
  for (const QTextList* list : lists_) {
    WriteList(out, *list, NumberOf(list));
  }
  out.CloseGroup();
  out.LineBreak();
  out.OpenGroup();
  out.Star();
  out.Word("listoverridetable");
  for (const QTextList* list : lists_) {
    out.OpenGroup();
    out.Word("listoverride");
    out.Word("listid", NumberOf(list));
    out.Word("listoverridecount", 0);
    out.Word("ls", NumberOf(list));
    out.CloseGroup();
  }
  out.CloseGroup();
  out.LineBreak();
}

void TRtfListTableWriter::WriteList(TRtfOutput& out, const QTextList& list, int number) const {
  out.OpenGroup();
  out.Word("list");
  out.Word("listtemplateid", number);
  // Readers want all nine levels; a paragraph of the list names its own.
  for (int level = 0; level < kMaxListLevel; ++level)
    WriteLevel(out, list.format(), level);
  out.Word("listid", number);
  out.CloseGroup();
}

}  // namespace ombrel
