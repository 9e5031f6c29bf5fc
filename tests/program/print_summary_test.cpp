// Print All, the summary: the options window, fixed-pitch columns sized by
// the fields, the heading, the records that pass the filter in the grid's
// order, and the main table's controls around it.
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "data_controls/db_grid.h"
#include "printing/print_all_form.h"
#include "printing/print_form.h"
#include "tests/program/pdf_tools.h"
#include "tests/program/print_fixture.h"
#include "ui/engine_text.h"

namespace ombrel::testing {
namespace {

// The template's columns and their cells: strings of size 100 and 20, the
// others 10 wide; plus 2.
const std::pair<const char*, int> kCells[] = {{"ID", 12},       {"Title", 42}, {"Date", 12},
                                              {"Priority", 12}, {"User", 22},  {"Remind date", 12}};

class PrintSummaryTest : public TPrintTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }
  QStringList DocumentLines() {
    return App().printform().RichEdit1()->toPlainText().split(QLatin1Char('\n'));
  }
  static QString Heading() {
    QString heading;
    for (const auto& [title, width] : kCells)
      heading += QString::fromLatin1(title).leftJustified(width);
    return heading + QLatin1Char(' ');
  }
};

TEST_F(PrintSummaryTest, CellsAreSizedByTheFieldsInAFixedPitchFont) {
  std::vector<TLogRecord> records = Ideas(2);
  records[0].date = QStringLiteral("2001-12-31");
  records[0].priority = 3;
  OpenNewLog(QStringLiteral("Ideas"), records);
  QString pdf = PdfPath(QStringLiteral("summary"));
  PrintSummary(pdf);

  QStringList lines = DocumentLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], Heading());
  EXPECT_EQ(lines[1],
            QStringLiteral("1").leftJustified(12) + QStringLiteral("Idea 1").leftJustified(42) +
                DateText(2001, 12, 31).leftJustified(12) + QStringLiteral("3").leftJustified(12) +
                QStringLiteral("alice").leftJustified(22) + QString(12, QLatin1Char(' ')));
  // The heading alone is underlined; every line is in the fixed-pitch font.
  QTextDocument& document = *App().printform().RichEdit1()->document();
  EXPECT_TRUE(document.begin().begin().fragment().charFormat().fontUnderline());
  EXPECT_FALSE(document.begin().next().begin().fragment().charFormat().fontUnderline());
  EXPECT_EQ(document.begin().next().begin().fragment().charFormat().font().pointSizeF(), 9.0);

  // On paper the titles start where their cells do: one character is as
  // wide as any other.
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Ombrel"));
  EXPECT_TRUE(PdfFonts(pdf).join(' ').contains(QStringLiteral("Mono")) ||
              PdfFonts(pdf).join(' ').contains(QStringLiteral("Courier")))
      << PdfFonts(pdf).join(' ').toStdString();
  double left = PdfWord(pdf, QStringLiteral("ID")).x_min;
  double advance = (PdfWord(pdf, QStringLiteral("Title")).x_min - left) / 12;
  EXPECT_NEAR(advance, 9 * 0.6, 0.05);  // Courier New: 0.6 em
  int start = 0;
  for (const auto& [title, width] : kCells) {
    QString first_word = QString::fromLatin1(title).section(QLatin1Char(' '), 0, 0);
    EXPECT_NEAR(PdfWord(pdf, first_word).x_min - left, start * advance, 0.3) << title;
    start += width;
  }
  SavePdfPage(pdf, 1, QStringLiteral("print_summary"));
}

TEST_F(PrintSummaryTest, TitlesAndValuesLongerThanTheirCellsAreCut) {
  TLogRecord record = Ideas(1)[0];
  record.title = QStringLiteral("Abcdefghij").repeated(6);
  record.date = QStringLiteral("2001-12-31");
  record.more[QStringLiteral("Estimated cost in euros")] = QStringLiteral("12345");
  OpenLogWithSevenColumns({record});
  QString pdf = PdfPath(QStringLiteral("cut"));
  PrintSummary(pdf);
  QStringList lines = DocumentLines();
  ASSERT_EQ(lines.size(), 2);
  // "Estimated cost in euros" in a cell of 12; no ellipsis.
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Estimated co "))) << lines[0].toStdString();
  // 42 characters of the title, the date right after them.
  QString cut = record.title.left(42) + DateText(2001, 12, 31);
  EXPECT_TRUE(lines[1].contains(cut)) << lines[1].toStdString();
  EXPECT_FALSE(lines[1].contains(record.title.left(43)));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("12345       ")));
  EXPECT_TRUE(PdfLines(pdf).join(' ').contains(cut));
}

TEST_F(PrintSummaryTest, OnlyTheRecordsThatPassTheFilterPrintInTheGridsOrder) {
  OpenReminderLog();
  FilterRemindersByTitle();
  PrintSummary(PdfPath(QStringLiteral("filtered")));
  QStringList titles;
  for (const QString& line : DocumentLines().mid(1))
    titles << line.mid(12, 42).trimmed();
  EXPECT_EQ(titles, RemindedTitles());
  // The table ends on its last record, its controls working again.
  cairn::TCairnTable& table = Main().table1();
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_EQ(FromEngine(table.FieldByName("Title").AsString()), RemindedTitles().last());
  EXPECT_EQ(Main().DBGrid1()->currentIndex().row(), RemindedTitles().size() - 1);
}

TEST_F(PrintSummaryTest, AnEmptyLogPrintsTheHeadingOnly) {
  OpenNewLog(QStringLiteral("Empty"), {});
  QString pdf = PdfPath(QStringLiteral("empty"));
  PrintSummary(pdf);
  EXPECT_EQ(DocumentLines(), QStringList{Heading()});
  EXPECT_EQ(PdfPageCount(pdf), 1);
  // The heading is wider than the page: it continues on a second line,
  // nothing of it cut off.
  EXPECT_EQ(PdfLines(pdf).size(), 2);
  EXPECT_EQ(PdfLines(pdf).join(QString()).remove(QLatin1Char(' ')),
            QStringLiteral("IDTitleDatePriorityUserReminddate"));
}

TEST_F(PrintSummaryTest, CancelPrintsNothingAndSummaryOnlyKeepsItsState) {
  OpenNewLog(QStringLiteral("Ideas"), Ideas(3));
  std::vector<bool> checked_at_show;
  auto uncheck_and_cancel = [&](QDialog& dialog) {
    auto& options = static_cast<Tprintallform&>(dialog);
    checked_at_show.push_back(options.CheckBox1()->isChecked());
    if (checked_at_show.size() == 1) {
      SaveScreenshot(options, QStringLiteral("print_all_options"));
      QTest::keyClick(options.CheckBox1(), Qt::Key_Space);
    }
    Click(options.BitBtn2());
  };
  Dialogs().QueueModal(uncheck_and_cancel);
  Click(Main().SpeedButton(1));
  Dialogs().QueueModal(uncheck_and_cancel);
  Click(Main().SpeedButton(1));
  EXPECT_EQ(checked_at_show, (std::vector<bool>{true, false}));
  EXPECT_EQ(App().printallform().windowTitle(), QStringLiteral("Print All Records"));
  EXPECT_TRUE(Dialogs().FileRequests().empty());
  EXPECT_EQ(Dialogs().ModalWindows().size(), 2u);
  EXPECT_EQ(Dialogs().UnexpectedModals(), 0);
}

TEST_F(PrintSummaryTest, TheFileIsNamedFirstAndCancelStopsTheRecordsOrThePages) {
  OpenNewLog(QStringLiteral("Ideas"), Ideas(300));
  struct TCase {
    const char* stage;  // the progress stage Cancel is pressed in
    bool moved_to_end;  // whether the main table got to its last record
  } cases[] = {{"Gathering the records", false}, {"Writing the pages", true}};
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.stage);
    Main().table1().First();
    Dialogs().ClearRecords();
    QString pdf = PdfPath(QStringLiteral("cancelled"));
    TCancelOnProgress cancel{QString::fromLatin1(each.stage)};
    PrintSummary(pdf);
    EXPECT_TRUE(cancel.Pressed());
    // The question came before the work: no progress window was over it.
    ASSERT_EQ(Dialogs().FileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().FileRequests()[0].shown_windows,
              QStringList{QStringLiteral("ombrel::Tmainform")});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(Dialogs().Messages().empty());
    EXPECT_FALSE(Main().table1().ControlsDisabled());
    EXPECT_EQ(Main().table1().RecNo() == 300, each.moved_to_end);
  }
}

}  // namespace
}  // namespace ombrel::testing
