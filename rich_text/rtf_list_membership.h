// Decides which list a list paragraph read from RTF joins.
//
// A word processor's list (\lsN) at each level is one list wherever its
// paragraphs are, until a paragraph of a level above it: the levels below
// then start again, as word processors number them. A rich-edit list goes on while paragraphs of
// the same kind follow each other; a paragraph whose numbering says where it starts
// (\pnstartN, which the writer gives every list paragraph) joins the latest
// list of its kind whose last item is number N-1, so that a list
// interrupted by other paragraphs goes on counting, and starts a new list
// from N otherwise. A word processor's list starts at its level's
// \levelstartat.
//
// A list holds at most kMaxItems paragraphs; the next starts a new list
// that goes on counting where the full one ends. The toolkit's lists take
// time in proportion to their length for each item added, so without a
// limit a long list would take the square of its length.
#pragma once

#include <QPointer>
#include <QTextList>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "rich_text/rtf_paragraph_style.h"

namespace ombrel {

class TRtfListMembership {
 public:
  // The list the paragraph goes on with, or null when it starts a new list.
  QTextList* ListToContinue(const TRtfParagraphStyle& style);
  // Records that the paragraph was added to `list` (null for a paragraph in no list).
  void Joined(const TRtfParagraphStyle& style, QTextList* list);
  // The format of a new list for the paragraph, when it goes on with none:
  // its kind, level, start (on from a full list it would have gone on
  // with) and, for a word processor's list, the text around its number,
  // where the numbers of the levels above stand as they are now.
  QTextListFormat NewListFormat(const TRtfParagraphStyle& style);

 private:
  static constexpr int kMaxItems = 1000;

  using TKindAndNumber = std::tuple<int, int, int>;  // style, level, number of the last item

  QTextList* CandidateList(const TRtfParagraphStyle& style);
  int StartOfNewList(const TRtfParagraphStyle& style);
  QTextList* LatestListEndingAt(const TRtfParagraphStyle& style, int number);

  QPointer<QTextList> previous_list_;
  TRtfParagraphStyle previous_style_;
  std::map<std::pair<int, int>, QPointer<QTextList>> word_processor_lists_;
  // The rich-edit lists by the number of their last item when they reached
  // it, latest last; a list that has grown since is dropped when it is met.
  std::map<TKindAndNumber, std::vector<QPointer<QTextList>>> lists_by_last_number_;
};

}  // namespace ombrel
