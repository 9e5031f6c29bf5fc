// Print Selected: the current record, its visible columns as "title: value"
// lines and then its description with its formatting; printing a document
// page by page into a PDF file; the FAQ window's Print.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include "app/faq_form.h"
#include "data_controls/db_navigator.h"
#include "printing/print_form.h"
#include "tests/program/pdf_tools.h"
#include "tests/program/print_fixture.h"

namespace ombrel::testing {
namespace {

// A description as the editor stores it: a bulleted first paragraph, bold,
// red and centred text.
const char kFormattedDescription[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}"
    "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
    "\\fi-720\\li720\\f0\\fs20 Bulleted first idea\\par"
    "\\pard\\b Bold words\\b0\\par"
    "\\cf1 Red words\\cf0\\par"
    "\\qc Centred line\\par}";

class PrintSelectedTest : public TPrintTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }
  static TLogRecord NewPlan() {
    TLogRecord plan;
    plan.title = QStringLiteral("New plan");
    plan.date = QStringLiteral("2001-12-31");
    plan.priority = 3;
    plan.user = QStringLiteral("alice");
    plan.description = QString::fromLatin1(kFormattedDescription);
    return plan;
  }
  QTextDocument& PrintDocument() { return *App().printform().RichEdit1()->document(); }
};

TEST_F(PrintSelectedTest, TheFieldLinesComeFirstThenTheDescriptionWithItsFormatting) {
  OpenNewLog(QStringLiteral("Plans"), {NewPlan()});
  QString pdf = PdfPath(QStringLiteral("selected"));
  PrintSelected(pdf);
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(Dialogs().Messages().empty()) << Dialogs().MessageTexts().join('\n').toStdString();

  QStringList field_block{QStringLiteral("ID: 1"),
                          QStringLiteral("Title: New plan"),
                          QStringLiteral("Date: ") + DateText(2001, 12, 31),
                          QStringLiteral("Priority: 3"),
                          QStringLiteral("User: alice"),
                          QStringLiteral("Remind date: ")};
  QStringList description{QStringLiteral("Bulleted first idea"), QStringLiteral("Bold words"),
                          QStringLiteral("Red words"), QStringLiteral("Centred line")};
  // The document: the empty remind date keeps its blank after the colon.
  EXPECT_EQ(PrintDocument().toPlainText().split(QLatin1Char('\n')).mid(0, 10),
            field_block + description);
  // The field lines are plain paragraphs; the description keeps its bullet,
  // bold, colour and alignment.
  QTextBlock block = PrintDocument().begin();
  for (int line = 0; line < field_block.size(); ++line, block = block.next()) {
    EXPECT_EQ(block.textList(), nullptr) << line;
    EXPECT_EQ(block.charFormat().fontWeight(), QFont::Normal) << line;
  }
  EXPECT_NE(block.textList(), nullptr);
  block = block.next();
  EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  block = block.next();
  EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
  block = block.next();
  EXPECT_TRUE(block.blockFormat().alignment() & Qt::AlignHCenter);

  // On paper (the text tool drops the blank at the end of a line).
  field_block.last() = field_block.last().trimmed();
  EXPECT_EQ(PdfLines(pdf), field_block + description);
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Ombrel"));
  EXPECT_EQ(PdfPageCount(pdf), 1);
  EXPECT_TRUE(PdfFonts(pdf).join(' ').contains(QStringLiteral("Bold")));
  // Arial 10 points: a line of text is about 11.5 points high.
  TPdfWord word = PdfWord(pdf, QStringLiteral("Title:"));
  EXPECT_NEAR(word.y_max - word.y_min, 11.5, 1.5);
  SavePdfPage(pdf, 1, QStringLiteral("print_selected"));
}

// Lists that start at five, a numbered and a lettered one, print their
// numbers in front of their items.
TEST_F(PrintSelectedTest, ListsThatStartAtFivePrintTheirNumbers) {
  TLogRecord plan = NewPlan();
  plan.description = QStringLiteral(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20"
      "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart5{\\pntxta.}}\\fi-360\\li720 Fifth step\\par "
      "Sixth step\\par"
      "\\pard{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart5{\\pntxta)}}\\fi-360\\li720 Letter item\\par}");
  OpenNewLog(QStringLiteral("Plans"), {plan});
  QString pdf = PdfPath(QStringLiteral("list-from-five"));
  PrintSelected(pdf);
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(PdfLines(pdf).mid(6),
            QStringList({QStringLiteral("5. Fifth step"), QStringLiteral("6. Sixth step"),
                         QStringLiteral("e) Letter item")}));
  const TPdfWord number = PdfWord(pdf, QStringLiteral("5."));
  const TPdfWord text = PdfWord(pdf, QStringLiteral("Fifth"));
  EXPECT_LT(number.x_max, text.x_min);
  EXPECT_NEAR(number.y_max, text.y_max, 1);
  SavePdfPage(pdf, 1, QStringLiteral("print_list_from_five"));
}

TEST_F(PrintSelectedTest, OnlyTheVisibleColumnsPrintInTheGridsOrder) {
  TLogRecord plain = NewPlan();
  plain.description.clear();
  OpenNewLog(QStringLiteral("Plans"), {plain});
  struct TStep {
    const char* what;
    std::function<void()> act;
    QStringList titles;
  } steps[] = {
      {"all columns", [] {}, {"ID", "Title", "Date", "Priority", "User", "Remind date"}},
      {"Title and Priority hidden",
       [this] {
         ToggleColumn(QStringLiteral("Title"));
         ToggleColumn(QStringLiteral("Priority"));
       },
       {"ID", "Date", "User", "Remind date"}},
      {"Date moved to the front",
       [this] { MoveColumn(QStringLiteral("Date"), 0); },
       {"Date", "ID", "User", "Remind date"}},
  };
  int number = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    QString pdf = PdfPath(QStringLiteral("columns%1").arg(++number));
    PrintSelected(pdf);
    // No description: the field block alone.
    QStringList titles;
    for (const QString& line : PdfLines(pdf))
      titles << line.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(titles, step.titles);
  }
}

TEST_F(PrintSelectedTest, ALongDescriptionContinuesOnFurtherPages) {
  TLogRecord plan = NewPlan();
  QStringList lines;
  for (int i = 1; i <= 150; ++i)
    lines << QStringLiteral("Line %1 of a long description").arg(i, 3, 10, QLatin1Char('0'));
  plan.description = lines.join(QLatin1Char('\n'));
  OpenNewLog(QStringLiteral("Plans"), {plan});
  QString pdf = PdfPath(QStringLiteral("long"));
  PrintSelected(pdf);
  int pages = PdfPageCount(pdf);
  EXPECT_GE(pages, 3);
  // Every line once, in order, across the pages; nothing else on the pages
  // after the first (no page numbers, headers or footers).
  QStringList printed = PdfLines(pdf).mid(6);
  EXPECT_EQ(printed, lines);
  for (int page = 2; page <= pages; ++page) {
    for (const QString& line : PdfLines(pdf, page, page))
      EXPECT_TRUE(line.startsWith(QStringLiteral("Line "))) << line.toStdString();
  }
  // Each page is filled before the next starts: the first page holds the
  // field block and then as many lines as fit.
  EXPECT_GT(PdfLines(pdf, 1, 1).size(), 40);
  SavePdfPage(pdf, 2, QStringLiteral("print_selected_page2"));
}

TEST_F(PrintSelectedTest, ThePdfFileIsNamedAfterTheJobAndItsFolderIsOfferedAgain) {
  OpenNewLog(QStringLiteral("Plans"), {NewPlan()});
  // Cancelled: nothing is printed and nothing is said.
  Click(Main().SpeedButton(2));
  ASSERT_EQ(Dialogs().FileRequests().size(), 1u);
  EXPECT_TRUE(Dialogs().FileRequests()[0].path.endsWith(QStringLiteral("/Ombrel.pdf")));
  EXPECT_TRUE(Dialogs().FileRequests()[0].filter.contains(QStringLiteral("*.pdf")));
  EXPECT_TRUE(Dialogs().Messages().empty());

  QString folder = QString::fromStdString(folder_.Path()) + QStringLiteral("/printouts");
  QDir().mkpath(folder);
  PrintSelected(folder + QStringLiteral("/first.pdf"));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/first.pdf")));
  PrintSelected(folder + QStringLiteral("/second.pdf"));
  ASSERT_EQ(Dialogs().FileRequests().size(), 3u);
  EXPECT_EQ(Dialogs().FileRequests()[2].path, folder + QStringLiteral("/Ombrel.pdf"));

  // A file that cannot be written is an error, not a printout.
  QString nowhere = folder + QStringLiteral("/missing/third.pdf");
  PrintSelected(nowhere);
  EXPECT_FALSE(QFile::exists(nowhere));
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_TRUE(Dialogs().Messages()[0].text.contains(nowhere))
      << Dialogs().Messages()[0].text.toStdString();
}

TEST_F(PrintSelectedTest, TheFaqPrintsAsADocumentTitledFaq) {
  QString folder = QString::fromStdString(folder_.Path());
  QString pdf = folder + QStringLiteral("/faq.pdf");
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& faq = static_cast<Tfaqform&>(dialog);
    Dialogs().QueueFileName(pdf);
    Click(faq.PrintButton());
    faq.accept();
  });
  Main().Action(QStringLiteral("FAQ1"))->trigger();
  ASSERT_EQ(Dialogs().FileRequests().size(), 1u);
  EXPECT_TRUE(Dialogs().FileRequests()[0].path.endsWith(QStringLiteral("/FAQ.pdf")));
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("FAQ"));
  QFile faq(progpath_ + QStringLiteral("faq.txt"));
  ASSERT_TRUE(faq.open(QIODevice::ReadOnly));
  QString first_question = QString::fromUtf8(faq.readAll()).split(QLatin1Char('\n'))[2].trimmed();
  EXPECT_TRUE(PdfLines(pdf).contains(first_question)) << first_question.toStdString();
  // The window's 16 pixels print as 12 points, not as 16 printer dots.
  TPdfWord word = PdfWord(pdf, QStringLiteral("frequently"));
  EXPECT_NEAR(word.y_max - word.y_min, 13.8, 2.0);
  SavePdfPage(pdf, 1, QStringLiteral("print_faq"));
}

}  // namespace
}  // namespace ombrel::testing
