/*
 * Opens and drives print jobs. OpenPrinter takes the default or first installed printer, or asks
 * for a PDF file when there is none or PDF-only mode is set. The other functions wrap QPainter and
 * QPrinter steps and turn their failures into exceptions that name the printer or PDF file. The
 * order is OpenPrinter, BeginPrinting, NextPage between pages, then EndPrinting or
 * AbandonPrinting. The PDF-only switch and the last PDF folder last from one job to the next.
 */
#include "ui/printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <stdexcept>

#include "ui/dialog_service.h"

namespace ombrel {
namespace {

bool pdf_only_jobs = false;
QString remembered_pdf_folder;

QPrinterInfo InstalledPrinter() {
  // A null QPrinterInfo means no printer, which sends OpenPrinter down the PDF path.
  if (pdf_only_jobs) return QPrinterInfo();
  QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (!printer.isNull()) return printer;
  QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  return printers.isEmpty() ? QPrinterInfo() : printers.front();
}

// Asks where the PDF file goes; empty when cancelled.
QString AskPdfFileName(QWidget* parent, const QString& title) {
  // The folder is the last PDF's folder, else the user's documents folder, else the home folder.
  QString folder = remembered_pdf_folder;
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QString path = Dialogs().SaveFileName(parent, QStringLiteral("Save the Printout as PDF"),
                                        QDir(folder).filePath(title + QStringLiteral(".pdf")),
                                        QStringLiteral("PDF files (*.pdf)"));
  // Only a chosen path updates the remembered folder; cancelling keeps the old one.
  if (!path.isEmpty()) remembered_pdf_folder = QFileInfo(path).absolutePath();
  return path;
}

QString TargetName(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                       : printer.printerName();
}

}  // namespace

std::unique_ptr<QPrinter> OpenPrinter(QWidget* parent, const QString& title) {
  std::unique_ptr<QPrinter> printer;
  QPrinterInfo installed = InstalledPrinter();
  if (!installed.isNull()) {
    printer = std::make_unique<QPrinter>(installed, QPrinter::HighResolution);
  } else {
    QString path = AskPdfFileName(parent, title);
    // A cancelled file dialog gives nullptr, which callers must check for.
    if (path.isEmpty()) return nullptr;
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // The paper of the desktop's measurement system.
    printer->setPageSize(QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem
                                       ? QPageSize::Letter
                                       : QPageSize::A4));
  }
  printer->setDocName(title);
  return printer;
}

void BeginPrinting(QPainter& painter, QPrinter& printer) {
  if (!painter.begin(&printer)) {
    throw std::runtime_error(
        QStringLiteral("Cannot print to %1").arg(TargetName(printer)).toStdString());
  }
}

void NextPage(QPrinter& printer) {
  if (!printer.newPage()) {
    throw std::runtime_error(
        QStringLiteral("Printing to %1 failed").arg(TargetName(printer)).toStdString());
  }
}

void EndPrinting(QPainter& painter, QPrinter& printer) {
  painter.end();
  // Failures during the job are read from the printer's state once the painter has ended.
  if (printer.printerState() == QPrinter::Error) {
    throw std::runtime_error(
        QStringLiteral("Printing to %1 failed").arg(TargetName(printer)).toStdString());
  }
}

void AbandonPrinting(QPainter& painter, QPrinter& printer) {
  printer.abort();
  painter.end();
  // Abandoning a PDF job deletes the partly written file; a printer job is only aborted.
  if (printer.outputFormat() == QPrinter::PdfFormat) QFile::remove(printer.outputFileName());
}

void SetPrintToPdfOnly(bool pdf_only) {
  pdf_only_jobs = pdf_only;
}

QString PdfFolder() {
  return remembered_pdf_folder;
}

void SetPdfFolder(const QString& folder) {
  remembered_pdf_folder = folder;
}

}  // namespace ombrel
