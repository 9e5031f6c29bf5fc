// Print All, the detail report: one Letter page per record in a print
// preview, the label rows for the first six visible columns, the
// description after the last row in use, and the report's own table.
#include <QFile>
#include <QPrinter>
#include <utility>

#include "printing/p_form.h"
#include "report/report_preview.h"
#include "tests/program/pdf_tools.h"
#include "tests/program/print_fixture.h"

namespace ombrel::testing {
namespace {

// The report's margin and the design tops of the rows and the description,
// in millimetres.
constexpr double kMargin = 12.7;
// Index i is the top of row i+1. When only n rows are in use, the description takes kRowTops[n],
// the top of the first unused row; for example, 5 rows puts it at 36.0.
constexpr double kRowTops[] = {4.2, 10.6, 16.9, 23.3, 29.6, 36.0};
// Used only when all six rows are in use.
constexpr double kDescriptionTop = 48.7;

class DetailReportTest : public TPrintTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }
  Tpform& Report() { return App().pform(); }
  // The report laid out now (while its preview is open), as on paper.
  std::vector<TReportPage> Layout() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    Report().Report1().SetUpPrinter(printer);
    std::optional<std::vector<TReportPage>> pages = Report().Report1().Prepare(printer, nullptr);
    EXPECT_TRUE(pages.has_value());
    return pages ? std::move(*pages) : std::vector<TReportPage>();
  }
  // Shows the report and prints it from the preview into `pdf`; the
  // preview's page count and the layout's first page come back.
  void PrintReport(const QString& pdf, int* preview_pages = nullptr,
                   std::vector<TReportPage>* layout = nullptr) {
    // Everything runs inside the preview callback because Layout needs the preview open. A named
    // PDF closes the preview, which the last check confirms.
    PreviewReport([&](TReportPreview& preview) {
      if (preview_pages != nullptr) *preview_pages = preview.PageCount();
      if (layout != nullptr) *layout = Layout();
      PrintFromPreview(preview, pdf);
      EXPECT_FALSE(preview.isVisible());
    });
  }
  static TLogRecord Record(const QString& title, const QString& description) {
    // Starts from the first sample idea so the other fields hold ordinary values, then replaces
    // title and description.
    TLogRecord record = Ideas(1)[0];
    record.title = title;
    record.description = description;
    return record;
  }
};

TEST_F(DetailReportTest, EachRecordPrintsOnAPageOfItsOwnFromThePreview) {
  OpenNewLog(QStringLiteral("Ideas"),
             {Record(QStringLiteral("First idea"), QStringLiteral("One")),
              Record(QStringLiteral("Second idea"), QStringLiteral("Two")),
              Record(QStringLiteral("Third idea"), QStringLiteral("Three"))});
  QString pdf = PdfPath(QStringLiteral("report"));
  bool table2_open_in_preview = false;
  PreviewReport([&](TReportPreview& preview) {
    // table2 is open only while the preview is, and is closed again afterwards.
    table2_open_in_preview = Report().table2().Active();
    EXPECT_EQ(preview.PageCount(), 3);
    SaveScreenshot(preview, QStringLiteral("print_preview"));
    // Print without naming a file: the preview stays.
    PrintFromPreview(preview, QString());
    EXPECT_TRUE(preview.isVisible());
    PrintFromPreview(preview, pdf);
    EXPECT_FALSE(preview.isVisible());
  });
  EXPECT_TRUE(table2_open_in_preview);
  EXPECT_FALSE(Report().table2().Active());
  EXPECT_TRUE(Dialogs().Messages().empty()) << Dialogs().MessageTexts().join('\n').toStdString();

  ASSERT_EQ(PdfPageCount(pdf), 3);
  // 612 x 792 points is US Letter, 8.5 by 11 inches at 72 points per inch.
  EXPECT_TRUE(PdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792")));
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Ombrel"));
  const char* titles[] = {"First idea", "Second idea", "Third idea"};
  const char* descriptions[] = {"One", "Two", "Three"};
  for (int page = 1; page <= 3; ++page) {
    QStringList lines = PdfLines(pdf, page, page);
    EXPECT_TRUE(lines.contains(QStringLiteral("Title ") + QLatin1String(titles[page - 1])))
        << lines.join('|').toStdString();
    // On each page the description is the last line, after all the rows.
    EXPECT_EQ(lines.last(), QLatin1String(descriptions[page - 1]));
  }
  // Titles and values at their columns, the first row at its top.
  TPdfWord label = PdfWord(pdf, QStringLiteral("Title"));
  TPdfWord value = PdfWord(pdf, QStringLiteral("First"));
  // Millimetre positions are turned into PDF points with kPointsPerMm. Labels start 7.9 mm inside
  // the margin and values 35.5 mm inside it.
  EXPECT_NEAR(label.x_min, (kMargin + 7.9) * kPointsPerMm, 0.5);
  EXPECT_NEAR(value.x_min, (kMargin + 35.5) * kPointsPerMm, 0.5);
  // ID is the first row's label, so its top is the first row top.
  EXPECT_NEAR(PdfWord(pdf, QStringLiteral("ID")).y_min, (kMargin + kRowTops[0]) * kPointsPerMm,
              1.5);
  SavePdfPage(pdf, 1, QStringLiteral("print_detail"));
}

TEST_F(DetailReportTest, ValuesPrintWholeWhateverTheirWidth) {
  // Words of narrow and wide letters, and lengths around where the
  // measuring and the drawing of a line could differ.
  const QStringList titles = {
      QStringLiteral("Long description test"),
      QStringLiteral("Short"),
      QStringLiteral("iiii llll tttt ffff jjjj"),
      QStringLiteral("WWWW MMMM QQQQ"),
      QStringLiteral("A plan for the garden, with roses"),
      QStringLiteral("Ideas, ideas and more ideas to try"),
      QStringLiteral("Move the meeting to Thursday"),
  };
  std::vector<TLogRecord> records;
  for (const QString& title : titles)
    records.push_back(Record(title, QStringLiteral("Text")));
  OpenNewLog(QStringLiteral("Widths"), records);
  QString pdf = PdfPath(QStringLiteral("widths"));
  PrintReport(pdf);
  // One page per record, each with the whole "Title <value>" line.
  ASSERT_EQ(PdfPageCount(pdf), titles.size());
  for (int page = 1; page <= PdfPageCount(pdf); ++page) {
    QStringList lines = PdfLines(pdf, page, page);
    EXPECT_TRUE(lines.contains(QStringLiteral("Title ") + titles[page - 1]))
        << lines.join('|').toStdString();
  }
  SavePdfPage(pdf, 1, QStringLiteral("print_detail_widths"));
}

TEST_F(DetailReportTest, TheReportFollowsTheGridsOrderAndFilter) {
  OpenReminderLog();
  FilterRemindersByTitle();
  QString pdf = PdfPath(QStringLiteral("reminders"));
  PrintReport(pdf);
  QStringList titles;
  for (int page = 1; page <= PdfPageCount(pdf); ++page) {
    for (const QString& line : PdfLines(pdf, page, page)) {
      // mid(6) strips the six characters of "Title ", leaving the title as printed.
      if (line.startsWith(QStringLiteral("Title "))) titles << line.mid(6);
    }
  }
  EXPECT_EQ(titles, RemindedTitles());
}

TEST_F(DetailReportTest, OfSevenVisibleColumnsTheFirstSixPrint) {
  TLogRecord record = Record(QStringLiteral("Costly idea"), QStringLiteral("Worth it"));
  record.more[QStringLiteral("Estimated cost in euros")] = QStringLiteral("12345");
  OpenLogWithSevenColumns({record});
  std::vector<TReportPage> layout;
  QString pdf = PdfPath(QStringLiteral("seven"));
  PrintReport(pdf, nullptr, &layout);
  QStringList rows;
  // The report's label rows l1 to l6 take the captions of the first six visible columns.
  for (int row = 1; row <= Tpform::kRows; ++row)
    rows << Report().l(row).Caption();
  EXPECT_EQ(rows, (QStringList{"ID", "Title", "Date", "Priority", "User", "Remind date"}));
  QString text = PdfLines(pdf).join(' ');
  EXPECT_FALSE(text.contains(QStringLiteral("Estimated"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("12345")));
  ASSERT_EQ(layout.size(), 1u);
  // db2, the value of row 2, holds the title.
  EXPECT_EQ(layout[0].Find(QStringLiteral("db2"))->Text(), QStringLiteral("Costly idea"));

  // With Title hidden the seventh column moves up into the sixth row. Its
  // title is longer than the room before the values: it breaks into two
  // lines there, and the description moves down by the line it added.
  ToggleColumn(QStringLiteral("Title"));
  pdf = PdfPath(QStringLiteral("seven-less-title"));
  PrintReport(pdf, nullptr, &layout);
  EXPECT_EQ(Report().l(6).Caption(), QStringLiteral("Estimated cost in euros"));
  text = PdfLines(pdf).join(' ');
  EXPECT_TRUE(text.contains(QStringLiteral("12345"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Costly")));
  TPdfWord estimated = PdfWord(pdf, QStringLiteral("Estimated"));
  TPdfWord euros = PdfWord(pdf, QStringLiteral("euros"));
  TPdfWord cost = PdfWord(pdf, QStringLiteral("12345"));
  // "euros" starts at or below where "Estimated" ends (within 1 pt), so the caption is on two
  // lines.
  EXPECT_GT(euros.y_min, estimated.y_max - 1);
  EXPECT_NEAR(cost.x_min, (kMargin + 35.5) * kPointsPerMm, 0.5);
  EXPECT_LT(estimated.x_max, cost.x_min);
  EXPECT_LT(euros.x_max, cost.x_min);
  ASSERT_EQ(layout.size(), 1u);
  // Extra height of row 6 beyond 4.5 mm. For example, a 9.0 mm tall l6 gives 4.5, which puts rt1
  // at 12.7 + 48.7 + 4.5 = 65.9 mm.
  qreal added = layout[0].Find(QStringLiteral("l6"))->Rect().height() - 4.5;
  EXPECT_GT(added, 3.0);
  EXPECT_NEAR(layout[0].Find(QStringLiteral("rt1"))->Rect().top(),
              kMargin + kDescriptionTop + added, 0.01);
  SavePdfPage(pdf, 1, QStringLiteral("print_detail_long_title"));
}

TEST_F(DetailReportTest, TheDescriptionFollowsTheLastRowInUse) {
  OpenNewLog(QStringLiteral("Ideas"),
             {Record(QStringLiteral("Placed"), QStringLiteral("Described"))});
  // The toggles build on one another in the same log.
  struct TCase {
    const char* toggle;  // the column whose visibility changes first
    int rows_in_use;
    double description_top;
  } cases[] = {
      {"Priority", 5, kRowTops[5]},
      {"Priority", 6, kDescriptionTop},  // shown again: back at the design position
      {"Title", 5, kRowTops[5]},
      {"Remind date", 4, kRowTops[4]},
  };
  int number = 0;
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.toggle);
    ToggleColumn(QString::fromLatin1(each.toggle));
    std::vector<TReportPage> layout;
    QString pdf = PdfPath(QStringLiteral("placed%1").arg(++number));
    PrintReport(pdf, nullptr, &layout);
    ASSERT_EQ(layout.size(), 1u);
    const TReportElement* description = layout[0].Find(QStringLiteral("rt1"));
    ASSERT_NE(description, nullptr);
    EXPECT_NEAR(description->Rect().top(), kMargin + each.description_top, 0.01);
    EXPECT_NEAR(description->Rect().left(), kMargin + 10.6, 0.01);
    EXPECT_EQ(description->Text(), QStringLiteral("Described"));
    // Rows beyond those in use are left out of the layout, not kept empty.
    EXPECT_EQ(layout[0].Find(QStringLiteral("l%1").arg(each.rows_in_use + 1)), nullptr);
    EXPECT_NE(layout[0].Find(QStringLiteral("l%1").arg(each.rows_in_use)), nullptr);
    EXPECT_NEAR(PdfWord(pdf, QStringLiteral("Described")).y_min,
                (kMargin + each.description_top) * kPointsPerMm, 1.5);
  }
}

// A description's list that starts at five prints its numbers in front
// of its items.
TEST_F(DetailReportTest, AListThatStartsAtFivePrintsItsNumbers) {
  // The RTF paragraph numbering (\pnucrm with \pnstart5 and text "." after) asks for upper-case
  // Roman numbers from five, hence "V." and "VI.".
  OpenNewLog(QStringLiteral("Ideas"),
             {Record(QStringLiteral("Steps"),
                     QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20"
                                    "\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart5{\\pntxta.}}"
                                    "\\fi-360\\li720 Fifth step\\par Sixth step\\par}"))});
  const QString pdf = PdfPath(QStringLiteral("list-from-five"));
  PrintReport(pdf);
  for (const auto& [number, text] : {std::pair{"V.", "Fifth"}, std::pair{"VI.", "Sixth"}}) {
    const TPdfWord mark = PdfWord(pdf, QString::fromLatin1(number));
    const TPdfWord word = PdfWord(pdf, QString::fromLatin1(text));
    // Each number sits left of its item on the same baseline, within 1 pt.
    EXPECT_LT(mark.x_max, word.x_min) << number;
    EXPECT_NEAR(mark.y_max, word.y_max, 1) << number;
  }
  EXPECT_TRUE(PdfLines(pdf).contains(QStringLiteral("V. Fifth step")));
}

TEST_F(DetailReportTest, ALongDescriptionGrowsOntoTheNextPage) {
  QStringList lines;
  for (int i = 1; i <= 80; ++i)
    lines << QStringLiteral("Line %1 of a long description").arg(i, 3, 10, QLatin1Char('0'));
  OpenNewLog(QStringLiteral("Ideas"), {Record(QStringLiteral("Long"), lines.join('\n')),
                                       Record(QStringLiteral("Short"), QStringLiteral("Brief"))});
  QString pdf = PdfPath(QStringLiteral("long"));
  int preview_pages = 0;
  PrintReport(pdf, &preview_pages);
  // The long record takes pages 1 and 2, and the short one page 3.
  EXPECT_EQ(preview_pages, 3);
  ASSERT_EQ(PdfPageCount(pdf), 3);
  // Every line once, in order; the rest at the top of the next page; the
  // next record on a page of its own.
  QStringList printed;
  for (const QString& line : PdfLines(pdf, 1, 2)) {
    if (line.startsWith(QStringLiteral("Line "))) printed << line;
  }
  EXPECT_EQ(printed, lines);
  QStringList second = PdfLines(pdf, 2, 2);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_TRUE(second[0].startsWith(QStringLiteral("Line ")));
  TPdfWord continued = PdfWord(pdf, second[0].section(QLatin1Char(' '), 1, 1));
  EXPECT_EQ(continued.page, 2);
  // The continued text starts at the top margin, not at a row top.
  EXPECT_NEAR(continued.y_min, kMargin * kPointsPerMm, 1.5);
  EXPECT_TRUE(PdfLines(pdf, 3, 3).join(' ').contains(QStringLiteral("Short")));
  SavePdfPage(pdf, 2, QStringLiteral("print_detail_continued"));
}

TEST_F(DetailReportTest, CancelWhileTheReportIsPreparedShowsNoPreview) {
  // 300 records keep preparation in progress long enough for the cancel to be pressed.
  OpenNewLog(QStringLiteral("Ideas"), Ideas(300));
  TCancelOnProgress cancel;
  // The queued answer closes the Print All options window without the preview option. SpeedButton
  // 1 starts the print.
  Dialogs().QueueModal(PrintAllOptions(false));
  Click(Main().SpeedButton(1));
  EXPECT_TRUE(cancel.Pressed());
  // Only the options window showed.
  EXPECT_EQ(Dialogs().ModalWindows().size(), 1u);
  EXPECT_EQ(Dialogs().UnexpectedModals(), 0);
  EXPECT_FALSE(Report().table2().Active());
  EXPECT_TRUE(Dialogs().Messages().empty());
}

TEST_F(DetailReportTest, CancelWhileThePagesAreWrittenPrintsNothingAndKeepsThePreview) {
  OpenNewLog(QStringLiteral("Ideas"), Ideas(20));
  QString pdf = PdfPath(QStringLiteral("cancelled"));
  bool pressed = false;
  bool preview_open = false;
  PreviewReport([&](TReportPreview& preview) {
    TCancelOnProgress cancel{QStringLiteral("Writing the pages")};
    // The cancel fires during "Writing the pages", after the preview has been prepared.
    PrintFromPreview(preview, pdf);
    pressed = cancel.Pressed();
    preview_open = preview.isVisible();
  });
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(preview_open);
  // A cancelled print leaves no PDF behind and no message.
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(Dialogs().Messages().empty());
  EXPECT_FALSE(Report().table2().Active());
}

TEST_F(DetailReportTest, AnEmptyLogShowsOneEmptyPage) {
  OpenNewLog(QStringLiteral("Empty"), {});
  QString pdf = PdfPath(QStringLiteral("empty"));
  int preview_pages = 0;
  // With no records the preview still has one page, and the PDF one page with no text.
  PrintReport(pdf, &preview_pages);
  EXPECT_EQ(preview_pages, 1);
  EXPECT_EQ(PdfPageCount(pdf), 1);
  EXPECT_TRUE(PdfLines(pdf).isEmpty());
  EXPECT_FALSE(Report().table2().Active());
}

}  // namespace
}  // namespace ombrel::testing
