/*
 * Runs the poppler command-line tools as child processes and parses what they write into text
 * lines, info values, font names and word boxes. Every reader goes through Run, which finds the
 * tool on the search path, waits up to sixty seconds, and records a non-fatal test failure when
 * the tool is missing, times out or exits with an error. Run still returns whatever standard
 * output there was, so a failed run gives the callers empty or partial results and the test goes
 * on.
 */
#include "tests/program/pdf_tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ombrel::testing {
namespace {

// What `tool` writes to its standard output; fails the test when it cannot
// run or fails.
QString Run(const QString& tool, const QStringList& arguments) {
  QString program = QStandardPaths::findExecutable(tool);
  EXPECT_FALSE(program.isEmpty()) << tool.toStdString() << " is not installed";
  if (program.isEmpty()) return QString();
  QProcess process;
  process.start(program, arguments);
  bool finished = process.waitForFinished(60000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << tool.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
      << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Decodes the XML entities pdftotext writes in word text. "&amp;" goes last so that a literal
// "&amp;lt;" becomes "&lt;" and is not decoded a second time into "<".
QString Unescaped(QString text) {
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return text;
}

}  // namespace

QStringList PdfLines(const QString& path, int first, int last) {
  QStringList arguments{QStringLiteral("-layout")};
  // The page bounds are passed only when positive, so 0 leaves that end open and pdftotext reads
  // to the first or last page; "-" sends the text to standard output.
  if (first > 0) arguments << QStringLiteral("-f") << QString::number(first);
  if (last > 0) arguments << QStringLiteral("-l") << QString::number(last);
  arguments << path << QStringLiteral("-");
  QStringList lines;
  for (const QString& line : Run(QStringLiteral("pdftotext"), arguments).split(QLatin1Char('\n'))) {
    // Pages end with a form feed.
    QString trimmed = QString(line).remove(QLatin1Char('\f')).simplified();
    // simplified() also turns a line of only blanks into an empty string, so such lines are
    // dropped as well.
    if (!trimmed.isEmpty()) lines << trimmed;
  }
  return lines;
}

int PdfPageCount(const QString& path) {
  // toInt() gives 0 when the value is missing or not a number, for example when pdfinfo failed.
  return PdfInfo(path, QStringLiteral("Pages")).toInt();
}

QString PdfInfo(const QString& path, const QString& key) {
  for (const QString& line : Run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'))) {
    // The colon is part of the match, so key "Page" does not match "Pages:"; for "Pages:      3"
    // with key "Pages", mid skips the key and colon and trimmed() leaves "3".
    if (line.startsWith(key + QLatin1Char(':'))) return line.mid(key.size() + 1).trimmed();
  }
  return QString();
}

QStringList PdfFonts(const QString& path) {
  QStringList names;
  // Two heading lines, then one font a line, its name first.
  QStringList lines = Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'));
  // Starts at 2 to skip the column headings and the dashed rule; the empty text after the final
  // newline gives an empty name and is skipped.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!name.isEmpty()) names << name;
  }
  return names;
}

std::vector<TPdfWord> PdfWords(const QString& path) {
  QString html =
      Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  static const QRegularExpression kItem(
      QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<TPdfWord> words;
  int page = 0;
  // Each "<page " tag advances the page counter, so words on the first page get page 1; a word
  // before any page tag would keep page 0.
  for (const QRegularExpressionMatch& match : kItem.globalMatch(html)) {
    if (match.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.push_back(TPdfWord{Unescaped(match.captured(5)), page, match.captured(1).toDouble(),
                             match.captured(2).toDouble(), match.captured(3).toDouble(),
                             match.captured(4).toDouble()});
  }
  return words;
}

TPdfWord PdfWord(const QString& path, const QString& text) {
  for (const TPdfWord& word : PdfWords(path)) {
    if (word.text == text) return word;
  }
  ADD_FAILURE() << "no word " << text.toStdString() << " in " << path.toStdString();
  // A default TPdfWord (page 0, all coordinates 0) comes back on a miss, so callers see zeros
  // after the recorded failure.
  return TPdfWord();
}

void SavePdfPage(const QString& path, int page, const QString& name) {
  QDir().mkpath(QStringLiteral(OMBREL_SCREENSHOT_DIR));
  // With -singlefile pdftoppm writes `name`.png with no page suffix; -r 80 sets the resolution to
  // 80 dots per inch.
  Run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
       QString::number(page), QStringLiteral("-l"), QString::number(page),
       QStringLiteral("-singlefile"), path, QStringLiteral(OMBREL_SCREENSHOT_DIR "/") + name});
}

}  // namespace ombrel::testing
