// Printing a rich-text document: the job is titled with the document's
// title; the page area is the printer's whole printable page, with no
// margins added; the text is laid out at the page's width (lines always
// break there, even in a document that does not wrap on screen) and printed
// page by page, each page ending after the last line that fits, until the
// end of the text. No page numbers, headers or footers. A long document
// shows its progress, and Cancel there abandons the job.
#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace ombrel {

class TWorkProgress;

// Prints `document` on the printer (or into a PDF file the user names,
// OpenPrinter). False when the user cancelled choosing the file or in the
// progress window. A printer that fails raises an error.
bool PrintDocument(const QTextDocument& document, const QString& title, QWidget* parent);
// Prints `document` on `printer`, its job already titled, showing the pages
// in `progress`. False when the user cancelled there: the job is abandoned
// and nothing printed (a PDF file is removed).
bool PrintDocumentOn(const QTextDocument& document, QPrinter& printer, TWorkProgress& progress);

}  // namespace ombrel
