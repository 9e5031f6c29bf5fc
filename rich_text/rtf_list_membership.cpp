#include "rich_text/rtf_list_membership.h"

namespace ombrel {

QTextList* TRtfListMembership::ListToContinue(const TRtfParagraphStyle& style) {
  QTextList* list = CandidateList(style);
  return list != nullptr && list->count() < kMaxItems ? list : nullptr;
}

QTextList* TRtfListMembership::CandidateList(const TRtfParagraphStyle& style) {
  if (style.list_number != 0) {
    auto found = word_processor_lists_.find({style.list_number, style.list_level});
    if (found == word_processor_lists_.end() || found->second.isNull() ||
        found->second->format().style() != style.list_style) {
      return nullptr;
    }
    return found->second;
  }
  if (style.list_start > 0) {
    return style.list_start > 1 ? LatestListWithCount(style, style.list_start - 1) : nullptr;
  }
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
  } else {
    lists_by_count_[{style.list_style, style.list_level, list->count()}].emplace_back(list);
  }
}

QTextList* TRtfListMembership::LatestListWithCount(const TRtfParagraphStyle& style, int count) {
  auto found = lists_by_count_.find({style.list_style, style.list_level, count});
  if (found == lists_by_count_.end()) return nullptr;
  std::vector<QPointer<QTextList>>& lists = found->second;
  while (!lists.empty() && (lists.back().isNull() || lists.back()->count() != count))
    lists.pop_back();
  return lists.empty() ? nullptr : lists.back().data();
}

}  // namespace ombrel
