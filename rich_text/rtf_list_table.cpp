#include "rich_text/rtf_list_table.h"

#include <algorithm>

#include "rich_text/rtf_list_style.h"

namespace ombrel {

void TRtfListTable::BeginList() {
  lists_.emplace_back();
  level_ignored_ = false;
}

void TRtfListTable::BeginLevel() {
  level_ignored_ = lists_.empty() || lists_.back().level_formats.size() >= kMaxLevels;
  if (!level_ignored_) lists_.back().level_formats.push_back(0);
}

void TRtfListTable::SetLevelNumbering(int number_format) {
  if (level_ignored_ || lists_.empty() || lists_.back().level_formats.empty()) return;
  lists_.back().level_formats.back() = number_format;
}

void TRtfListTable::SetListId(int list_id) {
  if (lists_.empty()) return;
  lists_.back().id = list_id;
  list_index_[list_id] = lists_.size() - 1;
}

void TRtfListTable::BeginOverride() {
  EndOverride();
  in_override_ = true;
  override_ = {};
}

void TRtfListTable::SetOverrideListId(int list_id) {
  if (in_override_) override_.list_id = list_id;
}

void TRtfListTable::SetOverrideNumber(int ls_number) {
  if (in_override_) override_.ls_number = ls_number;
}

void TRtfListTable::EndOverride() {
  if (in_override_ && override_.ls_number != 0) {
    list_of_ls_[override_.ls_number] = override_.list_id;
  }
  in_override_ = false;
}

QTextListFormat::Style TRtfListTable::StyleOf(int ls_number, int level) const {
  auto override_found = list_of_ls_.find(ls_number);
  if (override_found == list_of_ls_.end()) return QTextListFormat::ListDisc;
  auto list_found = list_index_.find(override_found->second);
  if (list_found == list_index_.end()) return QTextListFormat::ListDisc;
  const TList& list = lists_[list_found->second];
  if (list.level_formats.empty()) return QTextListFormat::ListDisc;
  const size_t index =
      level < 0 ? 0 : std::min(static_cast<size_t>(level), list.level_formats.size() - 1);
  return ListStyleOfLevelNumbering(list.level_formats[index]);
}

}  // namespace ombrel
