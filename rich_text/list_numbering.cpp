/*
 * Reads and writes a list's start number and kind of number, kept as user properties beside the
 * toolkit's style, and builds item numbers and labels from them. NumberedFrom is the only function
 * here that switches a format between a plain toolkit list and one with its own numbering. The
 * readers fall back to the toolkit's style and a start of one when the properties are absent.
 */
#include "rich_text/list_numbering.h"

#include <QTextBlock>
#include <QTextList>
#include <algorithm>

#include "rich_text/rtf_list_style.h"

namespace ombrel {

QTextListFormat::Style ListStyleOf(const QTextListFormat& format) {
  if (format.hasProperty(kListNumberStyleProperty)) {
    return static_cast<QTextListFormat::Style>(format.intProperty(kListNumberStyleProperty));
  }
  return format.style();
}

int ListStartOf(const QTextListFormat& format) {
  return format.hasProperty(kListStartProperty) ? format.intProperty(kListStartProperty) : 1;
}

bool HasOwnNumbering(const QTextListFormat& format) {
  return format.hasProperty(kListNumberStyleProperty);
}

QTextListFormat NumberedFrom(QTextListFormat format, int start) {
  const QTextListFormat::Style style = ListStyleOf(format);
  // Out-of-range starts are clamped, so −3 becomes 0; both properties are cleared so that the
  // result keeps no stale value from the input.
  start = std::clamp(start, 0, kMaxListStart);
  format.clearProperty(kListStartProperty);
  format.clearProperty(kListNumberStyleProperty);
  format.setStyle(style);
  // A bullet or undefined style has no number to move, so it stays a plain list even with a start
  // of 5.
  if (start == 1 || IsBulletStyle(style) || style == QTextListFormat::ListStyleUndefined) {
    return format;
  }
  format.setProperty(kListStartProperty, start);
  format.setProperty(kListNumberStyleProperty, static_cast<int>(style));
  // The real kind of number now lives only in kListNumberStyleProperty, which ListStyleOf reads
  // first.
  format.setStyle(QTextListFormat::ListStyleUndefined);
  return format;
}

QString ListNumberSuffixOf(const QTextListFormat& format) {
  return format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                           : QStringLiteral(".");
}

int ListItemNumber(const QTextBlock& block) {
  const QTextList* list = block.textList();
  // itemNumber counts from 0, so a list starting at 5 shows 5, 6, 7.
  return list != nullptr ? ListStartOf(list->format()) + list->itemNumber(block) : 0;
}

int LastListNumber(const QTextList& list) {
  // Start 5 with three items gives 7; an empty list gives start − 1.
  return ListStartOf(list.format()) + list.count() - 1;
}

QTextListFormat::Style ListItemStyle(const QTextBlock& block) {
  const QTextList* list = block.textList();
  if (list == nullptr) return QTextListFormat::ListStyleUndefined;
  const QTextBlockFormat format = block.blockFormat();
  if (format.hasProperty(QTextFormat::ListStyle)) {
    return static_cast<QTextListFormat::Style>(format.intProperty(QTextFormat::ListStyle));
  }
  return ListStyleOf(list->format());
}

QString ListItemLabel(const QTextBlock& block) {
  const QTextListFormat::Style style = ListItemStyle(block);
  if (style == QTextListFormat::ListStyleUndefined || IsBulletStyle(style)) return {};
  // A defined style was returned, so the block is in a list here.
  const QTextListFormat format = block.textList()->format();
  // Prefix, number text, then suffix: lower-case letters with prefix "(" and suffix ")" at item 5
  // give "(e)".
  return format.numberPrefix() + ListNumberText(style, ListItemNumber(block)) +
         ListNumberSuffixOf(format);
}

}  // namespace ombrel
