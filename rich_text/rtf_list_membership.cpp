/*
 * Picks, for each list paragraph read from RTF, a list to go on with or the format of a new one. A
 * caller asks ListToContinue, builds a list from NewListFormat when it gets null, then calls
 * Joined for every paragraph, listed or not, since the rich-edit rule compares with the paragraph
 * before. Lists are held by QPointer, so one removed from the document counts as absent.
 */
#include "rich_text/rtf_list_membership.h"

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_list_style.h"

namespace ombrel {

QTextList* TRtfListMembership::ListToContinue(const TRtfParagraphStyle& style) {
  QTextList* list = CandidateList(style);
  return list != nullptr && list->count() < kMaxItems ? list : nullptr;
}

QTextList* TRtfListMembership::CandidateList(const TRtfParagraphStyle& style) {
  if (style.list_number != 0) {
    auto found = word_processor_lists_.find({style.list_number, style.list_level});
    if (found == word_processor_lists_.end() || found->second.isNull() ||
        ListStyleOf(found->second->format()) != style.list_style) {
      return nullptr;
    }
    return found->second;
  }
  // With a start N the list must end at N-1: \pnstart4 finds the latest list of this style and
  // level whose last item is 3.
  if (style.list_start != kNoListStart) {
    return LatestListEndingAt(style, style.list_start - 1);
  }
  // previous_list_ is null after a paragraph in no list, so any paragraph outside a list ends a
  // run of rich-edit items.
  const bool continues = previous_style_.list_number == 0 &&
                         previous_style_.list_style == style.list_style &&
                         previous_style_.list_level == style.list_level;
  return continues ? previous_list_.data() : nullptr;
}

void TRtfListMembership::Joined(const TRtfParagraphStyle& style, QTextList* list) {
  previous_list_ = list;
  previous_style_ = style;
  if (list == nullptr) return;
  if (style.list_number != 0) {
    word_processor_lists_[{style.list_number, style.list_level}] = list;
    // upper_bound skips the level just stored; every deeper level of the same \ls number is then
    // forgotten, so it starts again from its own start.
    auto deeper = word_processor_lists_.upper_bound({style.list_number, style.list_level});
    while (deeper != word_processor_lists_.end() && deeper->first.first == style.list_number)
      deeper = word_processor_lists_.erase(deeper);
  } else {
    // The list is filed again under each new last number it reaches; its entries under older
    // numbers go stale and LatestListEndingAt drops them.
    lists_by_last_number_[{style.list_style, style.list_level, LastListNumber(*list)}].emplace_back(
        list);
  }
}

int TRtfListMembership::StartOfNewList(const TRtfParagraphStyle& style) {
  // A list that is full goes on counting in the new one.
  if (const QTextList* full = CandidateList(style)) return LastListNumber(*full) + 1;
  return style.list_start != kNoListStart ? style.list_start : 1;
}

QTextListFormat TRtfListMembership::NewListFormat(const TRtfParagraphStyle& style) {
  QTextListFormat format;
  format.setStyle(style.list_style);
  format.setIndent(style.list_level);
  const int start = StartOfNewList(style);
  if (style.list_label.isEmpty()) return NumberedFrom(format, start);
  // The label's own number splits it into the text before and after; the
  // numbers of other levels before it are those levels' current numbers.
  const QChar own(static_cast<char16_t>(style.list_level - 1));
  const qsizetype own_at = style.list_label.lastIndexOf(own);
  QString prefix;
  for (QChar c : style.list_label.left(own_at < 0 ? 0 : own_at)) {
    if (c.unicode() >= kMaxListLevel) {
      prefix += c;
      continue;
    }
    auto found = word_processor_lists_.find({style.list_number, c.unicode() + 1});
    const bool known = found != word_processor_lists_.end() && !found->second.isNull();
    prefix +=
        ListNumberText(known ? ListStyleOf(found->second->format()) : QTextListFormat::ListDecimal,
                       known ? LastListNumber(*found->second) : 1);
  }
  QString suffix;
  for (QChar c : style.list_label.mid(own_at + 1)) {
    if (c.unicode() >= kMaxListLevel) suffix += c;
  }
  // The toolkit's own label is the number and a full stop.
  prefix = ListLabelText(prefix);
  suffix = ListLabelText(suffix);
  if (!prefix.isEmpty()) format.setNumberPrefix(prefix);
  // An empty suffix is still set, so a label with nothing after the number shows no full stop.
  if (suffix != QStringLiteral(".")) format.setNumberSuffix(suffix);
  return NumberedFrom(format, start);
}

QTextList* TRtfListMembership::LatestListEndingAt(const TRtfParagraphStyle& style, int number) {
  auto found = lists_by_last_number_.find({style.list_style, style.list_level, number});
  if (found == lists_by_last_number_.end()) return nullptr;
  std::vector<QPointer<QTextList>>& lists = found->second;
  // Only the back is checked: deleted or grown lists are popped for good, while stale entries
  // deeper in the vector wait until they reach the back.
  while (!lists.empty() && (lists.back().isNull() || LastListNumber(*lists.back()) != number))
    lists.pop_back();
  return lists.empty() ? nullptr : lists.back().data();
}

}  // namespace ombrel
