/*
 * The builder's cursor stays at the document's end. Text is gathered into a pending run while its
 * style stays equal, and it is written with one insertText when the style changes or the paragraph
 * ends. The document's first block serves the first paragraph. Each later block is inserted only
 * when text or a paragraph end comes for it. At a paragraph end, the block's format, its list
 * membership and its mark format are set on the current block.
 */
#include "rich_text/rtf_document_builder.h"

#include <QTextList>

#include "rich_text/rtf_clean_text.h"

namespace ombrel {

TRtfDocumentBuilder::TRtfDocumentBuilder(QTextDocument& document)
    : document_(document), undo_enabled_(document.isUndoRedoEnabled()) {
  document_.setUndoRedoEnabled(false);
  document_.clear();
  cursor_ = QTextCursor(&document_);
  cursor_.beginEditBlock();
}

TRtfDocumentBuilder::~TRtfDocumentBuilder() {
  cursor_.endEditBlock();
  document_.setUndoRedoEnabled(undo_enabled_);
}

void TRtfDocumentBuilder::AppendText(const QString& text, const TRtfRunStyle& style) {
  if (text.isEmpty()) return;
  OpenParagraph();
  // The pending run is written out in its own style before the new style replaces it.
  if (!(style == run_style_)) FlushRun();
  run_style_ = style;
  run_text_ += text;
  paragraph_used_ = true;
}

void TRtfDocumentBuilder::EndParagraph(const TRtfParagraphStyle& style, const TRtfRunStyle& mark) {
  OpenParagraph();
  FlushRun();
  FormatParagraph(style);
  cursor_.setBlockCharFormat(CharFormatOf(mark));
  paragraph_open_ = false;
  paragraph_used_ = false;
}

void TRtfDocumentBuilder::Finish(const TRtfParagraphStyle& style, const TRtfRunStyle& mark) {
  // After EndParagraph, paragraph_open_ is false, so a trailing \par adds no empty block. An input
  // with no text and no paragraph end adds nothing either.
  if (paragraph_open_ && paragraph_used_) EndParagraph(style, mark);
}

void TRtfDocumentBuilder::SetDefaultTabStop(int twips) {
  QTextOption option = document_.defaultTextOption();
  // The toolkit's default distance is read from a fresh document once, on the first call.
  static const qreal toolkit_distance = QTextDocument().defaultTextOption().tabStopDistance();
  option.setTabStopDistance(twips > 0 ? static_cast<qreal>(twips) / kTwipsPerPixel
                                      : toolkit_distance);
  document_.setDefaultTextOption(option);
}

void TRtfDocumentBuilder::OpenParagraph() {
  if (paragraph_open_) return;
  // A fresh format, so that the new block is in no list.
  cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
  paragraph_open_ = true;
}

void TRtfDocumentBuilder::FlushRun() {
  if (run_text_.isEmpty()) return;
  const QString text = CleanText(run_text_);
  run_text_.clear();
  // Cleaning can empty a run, for example one made only of control characters, and then nothing is
  // inserted.
  if (!text.isEmpty()) cursor_.insertText(text, CharFormatOf(run_style_));
}

void TRtfDocumentBuilder::FormatParagraph(const TRtfParagraphStyle& style) {
  cursor_.setBlockFormat(BlockFormatOf(style));
  QTextList* list = nullptr;
  if (style.IsListItem()) {
    // The paragraph joins the list ListToContinue gives, or starts a new one. Joined records the
    // outcome, including no list at all, for the paragraphs that follow.
    list = lists_.ListToContinue(style);
    if (list != nullptr) {
      list->add(cursor_.block());
    } else {
      list = cursor_.createList(lists_.NewListFormat(style));
    }
  }
  lists_.Joined(style, list);
}

}  // namespace ombrel
