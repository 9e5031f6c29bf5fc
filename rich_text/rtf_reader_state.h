// The formatting state of the RTF reader, kept for each group: the
// character formatting, the paragraph formatting, and their meaning as a run
// style and a paragraph style once the document's tables are known.
#pragma once

#include <QTextListFormat>

#include "rich_text/rtf_paragraph_style.h"
#include "rich_text/rtf_run_style.h"

namespace ombrel {

class TRtfColorTable;
class TRtfFontTable;
class TRtfListTable;

struct TRtfCharState {
  // Size, styles and position as they are; the family and the colours come
  // from the numbers below once the tables are known.
  TRtfRunStyle style;
  int font = -1;      // -1: the document's default font (\deffN)
  int color = -1;     // colour table entry; -1 (none given) is the automatic colour
  int highlight = 0;  // 0: none
  bool hidden = false;
};

// A rich-edit control's numbering of the paragraph ({\*\pn...}).
struct TRtfNumberingState {
  bool active = false;
  bool bullet = false;        // \pnlvlblt
  bool body = false;          // \pnlvlbody
  bool continuation = false;  // \pnlvlcont: indented like the list, without a number
  int level = 0;              // \pnlvlN
  int start = kNoListStart;   // \pnstartN
  // The numbering group stands in this paragraph; later paragraphs that
  // inherit the numbering do not inherit its start.
  bool own = false;
  QTextListFormat::Style numbering = QTextListFormat::ListStyleUndefined;  // \pndec...
  QString before;                                                          // {\pntxtb...}
  QString after;                                                           // {\pntxta...}
};

struct TRtfParagraphState {
  // Alignment, indents and spacing as they are; the list comes from the
  // fields below once the tables are known.
  TRtfParagraphStyle style;
  int list_number = 0;  // \lsN
  int list_level = 0;   // \ilvlN
  TRtfNumberingState numbering;
  // The kind of the tab stop whose \tx comes next.
  QTextOption::TabType next_tab = QTextOption::LeftTab;
};

struct TRtfDocumentTables {
  int default_font = 0;
  const TRtfFontTable& fonts;
  const TRtfColorTable& colors;
  const TRtfListTable& lists;
};

TRtfRunStyle RunStyleOfState(const TRtfCharState& state, const TRtfDocumentTables& tables);
TRtfParagraphStyle ParagraphStyleOfState(const TRtfParagraphState& state,
                                         const TRtfDocumentTables& tables);

}  // namespace ombrel
