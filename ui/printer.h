// The printer: print jobs go to the installed default printer (or the first
// printer there is), at once and without questions. Where no printer is
// installed, a job becomes a PDF file: the user is asked where to save it
// (through the dialog service), the file is named after the job by default
// ("Ombrel.pdf") and the folder chosen is offered again next time.
#pragma once

#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace ombrel {

// A printer for a job titled `title` (the title the printer's job list, or
// the PDF file's properties, show). Null when the user cancelled choosing
// the PDF file.
std::unique_ptr<QPrinter> OpenPrinter(QWidget* parent, const QString& title);

// Starts the job on `printer`; raises an error naming the printer or the
// file when it cannot start (nothing is printed then).
void BeginPrinting(QPainter& painter, QPrinter& printer);
// Starts the next page; raises an error when the printer cannot.
void NextPage(QPrinter& printer);
// Ends the job; raises an error when the printer reports one.
void EndPrinting(QPainter& painter, QPrinter& printer);
// Abandons the job (the user cancelled it): nothing is printed, and a PDF
// file begun is removed.
void AbandonPrinting(QPainter& painter, QPrinter& printer);

// Jobs go to PDF files even where a printer is installed (for tests).
void SetPrintToPdfOnly(bool pdf_only);
// The folder offered for the next PDF file; empty for the documents folder.
QString PdfFolder();
void SetPdfFolder(const QString& folder);

}  // namespace ombrel
