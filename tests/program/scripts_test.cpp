// Titles in several scripts, one record each, through the main window as a
// user meets them: stored and shown whole, sorted by the Title index, found
// by the text search, printed in the summary, and a title longer than its
// field cut on a whole character.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "data_controls/db_grid.h"
#include "engine/dataset/field.h"
#include "printing/print_form.h"
#include "records/search_form.h"
#include "tests/program/pdf_tools.h"
#include "tests/program/print_fixture.h"
#include "ui/engine_text.h"

namespace ombrel::testing {
namespace {

class ScriptsTest : public TPrintTest {
 protected:
  void SetUp() override {
    StartAsNewAdmin();
    std::vector<TLogRecord> records = Ideas(5);
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].title = kTitles[i];
      records[i].date = QStringLiteral("2026-01-0%1").arg(i + 1);
    }
    OpenNewLog(QStringLiteral("Scripts"), records);
  }

  // The Title column as the grid shows it, top to bottom.
  QStringList GridTitles() {
    TDataGridModel& model = Main().DBGrid1()->Model();
    int column = -1;
    for (int c = 0; c < model.columnCount(); ++c) {
      if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
          QStringLiteral("Title"))
        column = c;
    }
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
      titles << model.data(model.index(row, column), Qt::DisplayRole).toString();
    return titles;
  }
  QString CurrentTitle() { return FromEngine(Main().table1().FieldByName("Title").AsString()); }

  // Record IDs 1 to 5. The last is 40 Japanese characters, 120 bytes: the
  // field keeps 100 bytes, which is 33 whole characters.
  inline static const QString kTitles[] = {
      QStringLiteral("Идея про кофе"), QStringLiteral("日本語のアイデア"),
      QStringLiteral("Ωmega ideas"), QStringLiteral("Żaneta's plan"),
      QStringLiteral("語").repeated(40)};
};

TEST_F(ScriptsTest, TitlesInAnyScriptAreShownSortedFoundAndPrinted) {
  const QString cut = QStringLiteral("語").repeated(33);
  EXPECT_EQ(GridTitles(), (QStringList{kTitles[0], kTitles[1], kTitles[2], kTitles[3], cut}));

  // Byte order is code-point order: Latin, Greek, Cyrillic, Japanese.
  QComboBox* sorting = Main().ComboBox1();
  sorting->setCurrentIndex(sorting->findText(QStringLiteral("Title")));
  emit sorting->activated(sorting->currentIndex());
  EXPECT_EQ(GridTitles(), (QStringList{kTitles[3], kTitles[2], kTitles[0], kTitles[1], cut}));
  SaveScreenshot(Main(), QStringLiteral("scripts_main"));

  Main().table1().First();
  Click(Main().SpeedButton(3));
  Tsearchform& search = App().searchform();
  for (const QString& word :
       {QStringLiteral("кофе"), QStringLiteral("アイデア"), QStringLiteral("Ωmega")}) {
    Main().table1().First();  // a search goes forward only
    search.Edit1()->clear();
    TypeText(search.Edit1(), word);
    Click(search.findbtn());
    EXPECT_TRUE(CurrentTitle().contains(word)) << word.toStdString();
  }
  EXPECT_TRUE(Dialogs().Messages().empty());
  search.close();

  QString pdf = PdfPath(QStringLiteral("scripts"));
  PrintSummary(pdf);
  QString printed = PdfLines(pdf).join(QLatin1Char(' '));
  for (const QString& title : {kTitles[0], kTitles[1], kTitles[2], kTitles[3]})
    EXPECT_TRUE(printed.contains(title)) << title.toStdString() << "\n" << printed.toStdString();
  // A wide character takes two of the Title cell's 42 columns, and the
  // dates after titles of every script start in one column on paper (within
  // a fifth of a column: the stand-in glyphs are spaced in fractions of a
  // point).
  QString lines = App().printform().RichEdit1()->toPlainText();
  EXPECT_TRUE(lines.contains(QStringLiteral("語").repeated(21) + DateText(2026, 1, 5)))
      << lines.toStdString();
  double date_column = PdfWord(pdf, DateText(2026, 1, 4)).x_min;  // Żaneta's
  for (int day : {1, 2, 3})
    EXPECT_NEAR(PdfWord(pdf, DateText(2026, 1, day)).x_min, date_column, 1.0) << day;
  SavePdfPage(pdf, 1, QStringLiteral("scripts_summary"));
}

}  // namespace
}  // namespace ombrel::testing
