// Reading the PDF files the program prints, with the poppler tools
// (pdftotext, pdfinfo, pdffonts, pdftoppm) run as processes.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ombrel::testing {

// The text of the pages from `first` to `last` (1-based; 0 for all), one
// string per line as the page shows it, the blanks of each line simplified
// (one between words, none at the ends), empty lines left out.
QStringList PdfLines(const QString& path, int first = 0, int last = 0);
int PdfPageCount(const QString& path);
// A value of pdfinfo ("Title", "Page size"), blanks removed.
QString PdfInfo(const QString& path, const QString& key);
// The names of the fonts the file uses.
QStringList PdfFonts(const QString& path);

// A word and its box, in points from the page's top left corner.
struct TPdfWord {
  QString text;
  int page = 0;
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
};
std::vector<TPdfWord> PdfWords(const QString& path);
// The first word `text` (on any page); fails the test when there is none.
TPdfWord PdfWord(const QString& path, const QString& text);

// Points in a millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Saves page `page` as a PNG picture `name`.png in the build folder's
// screenshots, for people to look at.
void SavePdfPage(const QString& path, int page, const QString& name);

}  // namespace ombrel::testing
