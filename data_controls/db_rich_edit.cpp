/*
 * Binds a QTextEdit to a BLOB field through a TFieldDataLink. The link's data-change and
 * active-change callbacks reload the document from the field, and its update callback writes the
 * document back. Each user change to the text puts the dataset into edit and marks the record
 * modified. loading_ stays true while a load fills the document, so textChanged does not take that
 * fill for an edit. Copy and paste go through the RTF reader and writer, and painting adds markers
 * for lists that do not count from one.
 */
#include "data_controls/db_rich_edit.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <memory>

#include "engine/dataset/data_set.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "rich_text/html_list_starts.h"
#include "rich_text/rich_text_loader.h"
#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/list_marker.h"

namespace ombrel {

TDBRichEdit::TDBRichEdit(QWidget* parent) : QTextEdit(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Descriptions are Arial 10 point unless they say otherwise.
  QFont text_font(QStringLiteral("Arial"));
  text_font.setPointSize(10);
  // The default font applies to any text that names no font of its own, both typed text and loaded
  // text.
  document()->setDefaultFont(text_font);
  link_.OnDataChange = [this](cairn::TFieldDataLink&) { LoadField(); };
  link_.OnActiveChange = [this](cairn::TFieldDataLink&) { LoadField(); };
  link_.OnUpdateData = [this](cairn::TFieldDataLink&) { StoreField(); };
  // textChanged also fires for clear() and for each load, and loading_ screens those out. Modified
  // runs only when Edit() returns true, so a dataset that does not enter edit leaves the record as
  // it was.
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (loading_ || isReadOnly()) return;
    if (link_.Edit()) link_.Modified();
  });
}

namespace {

// The names word processors give Rich Text Format on the clipboard.
const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Tries the names in kRtfMimeTypes order and returns the first whose data passes LooksLikeRtf. A
// format that is present but does not look like RTF falls through to the next one. An empty array
// means none was found.
QByteArray RtfOf(const QMimeData* source) {
  for (const char* type : kRtfMimeTypes) {
    const QString name = QString::fromLatin1(type);
    if (source->hasFormat(name)) {
      QByteArray data = source->data(name);
      if (LooksLikeRtf(data)) return data;
    }
  }
  return {};
}

}  // namespace

QMimeData* TDBRichEdit::createMimeDataFromSelection() const {
  // The toolkit's data hides formats added to it; its forms are copied.
  const std::unique_ptr<QMimeData> toolkit(QTextEdit::createMimeDataFromSelection());
  // The selection is copied into a document of its own, with the editor's default font, so that
  // HasListStarts, HtmlWithListStarts and WriteRtf see only the selected text.
  QTextDocument selected;
  selected.setDefaultFont(document()->defaultFont());
  QTextCursor(&selected).insertFragment(textCursor().selection());
  // The toolkit writes a list that counts from elsewhere than one as a
  // bulleted one, in HTML and in its word processor format alike: such a
  // selection goes as HTML with the lists' starts, and RTF.
  const bool list_starts = HasListStarts(selected);
  // The caller takes the returned object, as with the base override. The toolkit's copy is freed
  // by the unique_ptr.
  auto* offered = new QMimeData;
  for (const QString& format : toolkit->formats()) {
    // When lists carry starts, only the toolkit's plain text is kept; its HTML and other rich
    // forms would drop the starts.
    if (list_starts && format != QStringLiteral("text/plain")) continue;
    offered->setData(format, toolkit->data(format));
  }
  if (list_starts) offered->setHtml(HtmlWithListStarts(selected));
  // RTF is always offered, under the first recognised name, so a paste back into this editor takes
  // the RTF path.
  offered->setData(QString::fromLatin1(kRtfMimeTypes[0]), WriteRtf(selected));
  return offered;
}

// Accepts a source when it carries RTF that looks valid, and otherwise defers to the toolkit.
bool TDBRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  return !RtfOf(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

// Takes one of three paths. If rich text is accepted and RTF is offered, ReadRtf reads it. If the
// HTML names list starts, the toolkit imports it and the starts are then patched in. Any other
// source goes to the toolkit, which returns early. The first two paths build a separate document
// and insert it as one fragment at the cursor.
void TDBRichEdit::insertFromMimeData(const QMimeData* source) {
  const QByteArray rtf = acceptRichText() ? RtfOf(source) : QByteArray();
  QTextDocument pasted;
  pasted.setDefaultFont(document()->defaultFont());
  if (!rtf.isEmpty()) {
    ReadRtf(rtf, pasted);
  } else if (acceptRichText() && source->hasHtml() && HtmlNamesListStarts(source->html())) {
    // The toolkit's import, then the list starts it drops.
    const QString html = source->html();
    QTextCursor(&pasted).insertFragment(QTextDocumentFragment::fromHtml(html, document()));
    ApplyHtmlListStarts(html, pasted);
  } else {
    QTextEdit::insertFromMimeData(source);
    return;
  }
  textCursor().insertFragment(QTextDocumentFragment(&pasted));
  ensureCursorVisible();
}

// The scrollbar values are the document's offset in the viewport. Moving the painter back by them
// and the dirty rect forward lets DrawOwnListMarkers work in document coordinates. Example:
// vertical scroll 120 and a dirty rect at y 0..50 give a document rect at y 120..170, drawn at
// viewport y 0..50.
void TDBRichEdit::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
  QPainter painter(viewport());
  painter.translate(-scrolled);
  DrawOwnListMarkers(painter, *document(), QRectF(event->rect()).translated(scrolled),
                     palette().color(QPalette::Text));
}

// The link's callbacks capture this, so the data source is dropped while the editor is still
// whole.
TDBRichEdit::~TDBRichEdit() {
  link_.SetDataSource(nullptr);
}

void TDBRichEdit::SetDataSource(cairn::TDataSource* source) {
  link_.SetDataSource(source);
}

void TDBRichEdit::SetDataField(const QString& field_name) {
  link_.SetFieldName(field_name.toStdString());
}

// These are the same bytes StoreField writes into the field.
QByteArray TDBRichEdit::StoredText() const {
  return StoredRichText(*document());
}

// The document is cleared first, so a missing field or an empty dataset leaves the editor blank.
// Both clear() and the load run with loading_ set.
void TDBRichEdit::LoadField() {
  loading_ = true;
  clear();
  cairn::TField* field = link_.Field();
  if (field != nullptr && !field->DataSet().IsEmpty()) {
    RunCommand([&] {
      std::string bytes = field->CreateBlobStream(cairn::bmRead)->ReadAll();
      LoadRichOrPlainText(QByteArray::fromStdString(bytes), *document());
    });
  }
  loading_ = false;
}

// With no field bound there is nothing to write. The write stream closes when the unique_ptr
// leaves scope at the end of the function.
void TDBRichEdit::StoreField() {
  cairn::TField* field = link_.Field();
  if (field == nullptr) return;
  // Writing starts from an empty value: an empty document stores nothing.
  QByteArray stored = StoredText();
  std::unique_ptr<cairn::TStream> stream = field->CreateBlobStream(cairn::bmWrite);
  if (!stored.isEmpty()) stream->WriteAll(stored.toStdString());
}

}  // namespace ombrel
