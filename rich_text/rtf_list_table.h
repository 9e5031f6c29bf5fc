// The lists of a word processor's RTF document: the list table
// ({\*\listtable{\list{\listlevel\levelnfcN...}...\listidN}}) gives each list's
// levels, the list override table ({\*\listoverridetable{\listoverride
// \listidN...\lsM}}) the number \lsM by which paragraphs name a list.
#pragma once

#include <QTextListFormat>
#include <map>
#include <vector>

namespace ombrel {

class TRtfListTable {
 public:
  void BeginList();
  void BeginLevel();
  void SetLevelNumbering(int number_format);
  void SetListId(int list_id);

  void BeginOverride();
  void SetOverrideListId(int list_id);
  void SetOverrideNumber(int ls_number);
  // Ends the override being read (at the end of its group).
  void EndOverride();

  // The style of level `level` (from 0) of the list that paragraphs name
  // \ls`ls_number`: a bullet when the tables do not say.
  QTextListFormat::Style StyleOf(int ls_number, int level) const;

 private:
  struct TList {
    int id = 0;
    std::vector<int> level_formats;  // \levelnfc of each \listlevel, in order
  };
  struct TOverride {
    int list_id = 0;
    int ls_number = 0;
  };

  // A list has at most nine levels; further \listlevel groups are ignored.
  static constexpr size_t kMaxLevels = 9;

  std::vector<TList> lists_;
  bool level_ignored_ = false;
  std::map<int, size_t> list_index_;  // \listid to its place in lists_
  bool in_override_ = false;
  TOverride override_;
  std::map<int, int> list_of_ls_;  // \ls number to \listid
};

}  // namespace ombrel
