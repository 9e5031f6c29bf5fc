// Writes a document's lists as word processors write them: a list table
// ({\*\listtable{\list{\listlevel...}...\listidN}}) that gives each list its
// kind of number or bullet, its start and the text around its number at
// each level, and a list override table ({\*\listoverridetable
// {\listoverride\listidN\listoverridecount0\lsN}}) by which paragraphs name
// their list (\lsN\ilvlK). Each of the document's lists is a list of its
// own, so that every reader numbers it from its own start.
#pragma once

#include <QHash>
#include <vector>

class QTextList;

namespace ombrel {

class TRtfOutput;

class TRtfListTableWriter {
 public:
  // Gives `list` the next number if it has none yet.
  void Add(const QTextList* list);
  bool IsEmpty() const { return lists_.empty(); }
  // The \ls number of a list added before; 0 for one that was not.
  int NumberOf(const QTextList* list) const;

  void Write(TRtfOutput& out) const;

 private:
  void WriteList(TRtfOutput& out, const QTextList& list, int number) const;

  std::vector<const QTextList*> lists_;
  QHash<const QTextList*, int> numbers_;
};

}  // namespace ombrel
