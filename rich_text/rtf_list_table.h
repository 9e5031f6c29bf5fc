// The lists of a word processor's RTF document: the list table
// ({\*\listtable{\list{\listlevel\levelnfcN...}...\listidN}}) gives each list's
// levels, the list override table ({\*\listoverridetable{\listoverride
// \listidN...\lsM}}) the number \lsM by which paragraphs name a list.
#pragma once

#include <QString>
#include <QTextListFormat>
#include <map>
#include <vector>

namespace ombrel {

class TRtfListTable {
 public:
  void BeginList();
  void BeginLevel();
  void SetLevelNumbering(int number_format);
  void SetLevelStart(int start);
  // Text of the level's \leveltext group, as it comes.
  void AppendLevelText(const QString& text);
  void SetListId(int list_id);

  void BeginOverride();
  void SetOverrideListId(int list_id);
  void SetOverrideNumber(int ls_number);
  // Ends the override being read (at the end of its group).
  void EndOverride();

  // The style of level `level` (from 0) of the list that paragraphs name
  // \ls`ls_number`: a bullet when the tables do not say.
  QTextListFormat::Style StyleOf(int ls_number, int level) const;
  // The text of the number of that level: the level text's characters,
  // each level's number standing as the character of its index (U+0000 to
  // U+0008), as in "\x00.\x01)" for "1.2)"; empty when the tables do not say.
  QString LabelOf(int ls_number, int level) const;
  // The number of the first item of that level (\levelstartat); 1 when
  // the tables do not say.
  int StartOf(int ls_number, int level) const;

 private:
  struct TLevel {
    int number_format = 0;  // \levelnfc
    int start = 1;          // \levelstartat
    QString text;           // \leveltext: its length as its first character, then the text
  };
  struct TList {
    int id = 0;
    std::vector<TLevel> levels;  // each \listlevel, in order
  };

  const TLevel* Level(int ls_number, int level) const;
  struct TOverride {
    int list_id = 0;
    int ls_number = 0;
  };

  // A list has at most nine levels; further \listlevel groups are ignored.
  static constexpr size_t kMaxLevels = 9;
  static constexpr qsizetype kMaxLevelText = 256;

  std::vector<TList> lists_;
  bool level_ignored_ = false;
  std::map<int, size_t> list_index_;  // \listid to its place in lists_
  bool in_override_ = false;
  TOverride override_;
  std::map<int, int> list_of_ls_;  // \ls number to \listid
};

}  // namespace ombrel
