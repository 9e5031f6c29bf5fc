// Builds a QTextDocument from what the RTF reader finds: runs of text with
// their character formatting and paragraph ends with the paragraph's
// formatting. A paragraph's formatting is the one in force at its end, as in
// RTF. The paragraph mark that ends the last paragraph makes no empty
// paragraph after it.
#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include "rich_text/rtf_list_membership.h"
#include "rich_text/rtf_paragraph_style.h"
#include "rich_text/rtf_run_style.h"

namespace ombrel {

class TRtfDocumentBuilder {
 public:
  // The document is cleared; its default font is kept. It is built in one
  // edit block (separate edits cost time in proportion to the document, so
  // many of them would cost its square) and with undo off, so that loading
  // leaves no step to undo; both end with the builder.
  explicit TRtfDocumentBuilder(QTextDocument& document);
  ~TRtfDocumentBuilder();
  TRtfDocumentBuilder(const TRtfDocumentBuilder&) = delete;
  TRtfDocumentBuilder& operator=(const TRtfDocumentBuilder&) = delete;

  void AppendText(const QString& text, const TRtfRunStyle& style);
  // `mark` is the formatting of the paragraph mark, which gives an empty
  // paragraph its height and the text typed into it its format.
  void EndParagraph(const TRtfParagraphStyle& style, const TRtfRunStyle& mark);
  // Ends the last paragraph if anything was written after the last paragraph end.
  void Finish(const TRtfParagraphStyle& style, const TRtfRunStyle& mark);
  // The distance between the document's default tab stops; 0 gives the
  // toolkit's own, so that a document read before leaves none behind.
  void SetDefaultTabStop(int twips);

 private:
  void OpenParagraph();
  void FlushRun();
  void FormatParagraph(const TRtfParagraphStyle& style);

  QTextDocument& document_;
  const bool undo_enabled_;
  QTextCursor cursor_;
  QString run_text_;
  TRtfRunStyle run_style_;
  // After a paragraph end the next paragraph is opened only when something
  // comes for it.
  bool paragraph_open_ = true;
  bool paragraph_used_ = false;
  TRtfListMembership lists_;
};

}  // namespace ombrel
