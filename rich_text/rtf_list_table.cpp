/*
 * Builds the list and override tables as the reader meets their control words, always writing into
 * the last list and its last level, then answers paragraph lookups by following \ls number to list
 * id to list. Setters met before any BeginList or BeginLevel, or for a level past the ninth, are
 * dropped through level_ignored_ and the empty checks.
 */
#include "rich_text/rtf_list_table.h"

#include <algorithm>

#include "rich_text/rtf_list_style.h"

namespace ombrel {

void TRtfListTable::BeginList() {
  lists_.emplace_back();
  level_ignored_ = false;
}

void TRtfListTable::BeginLevel() {
  // A tenth level and its setters are ignored until the next BeginLevel or BeginList.
  level_ignored_ = lists_.empty() || lists_.back().levels.size() >= kMaxLevels;
  if (!level_ignored_) lists_.back().levels.emplace_back();
}

void TRtfListTable::SetLevelNumbering(int number_format) {
  if (level_ignored_ || lists_.empty() || lists_.back().levels.empty()) return;
  lists_.back().levels.back().number_format = number_format;
}

void TRtfListTable::SetLevelStart(int start) {
  if (level_ignored_ || lists_.empty() || lists_.back().levels.empty()) return;
  lists_.back().levels.back().start = start;
}

void TRtfListTable::AppendLevelText(const QString& text) {
  if (level_ignored_ || lists_.empty() || lists_.back().levels.empty()) return;
  QString& level_text = lists_.back().levels.back().text;
  // The length comes first, then at most that many characters: 255.
  if (level_text.size() < kMaxLevelText) level_text += text.left(kMaxLevelText - level_text.size());
}

void TRtfListTable::SetListId(int list_id) {
  if (lists_.empty()) return;
  lists_.back().id = list_id;
  // A repeated \listid points at the later list.
  list_index_[list_id] = lists_.size() - 1;
}

void TRtfListTable::BeginOverride() {
  // An override whose group was never ended is committed before the next starts.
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
  // An override without an \ls number is dropped; a later one with the same number replaces the
  // earlier.
  if (in_override_ && override_.ls_number != 0) {
    list_of_ls_[override_.ls_number] = override_.list_id;
  }
  in_override_ = false;
}

const TRtfListTable::TLevel* TRtfListTable::Level(int ls_number, int level) const {
  auto override_found = list_of_ls_.find(ls_number);
  if (override_found == list_of_ls_.end()) return nullptr;
  auto list_found = list_index_.find(override_found->second);
  if (list_found == list_index_.end()) return nullptr;
  const TList& list = lists_[list_found->second];
  if (list.levels.empty()) return nullptr;
  // Levels past the list's last clamp to it and negative ones to 0: level 12 in a nine-level list
  // reads level 8.
  const size_t index = level < 0 ? 0 : std::min(static_cast<size_t>(level), list.levels.size() - 1);
  return &list.levels[index];
}

QTextListFormat::Style TRtfListTable::StyleOf(int ls_number, int level) const {
  const TLevel* found = Level(ls_number, level);
  return found != nullptr ? ListStyleOfLevelNumbering(found->number_format)
                          : QTextListFormat::ListDisc;
}

int TRtfListTable::StartOf(int ls_number, int level) const {
  const TLevel* found = Level(ls_number, level);
  return found != nullptr ? found->start : 1;
}

QString TRtfListTable::LabelOf(int ls_number, int level) const {
  const TLevel* found = Level(ls_number, level);
  if (found == nullptr || found->text.isEmpty()) return {};
  // The first character gives the length; a text shorter than it says, or
  // one that runs on past it, keeps what it has up to its ';'.
  const int length = found->text.at(0).unicode();
  // Example: length 5 followed only by a placeholder, '.' and ';' gives three characters, fewer
  // than 5, so the label is cut at ';'.
  QString label = found->text.mid(1, length);
  const qsizetype end = label.indexOf(QLatin1Char(';'));
  if (label.size() < length && end >= 0) label.truncate(end);
  return label;
}

}  // namespace ombrel
