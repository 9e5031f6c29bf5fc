// Tpform: the detail report of Print All: one Letter page per record, with
// the values of up to six printed columns under their titles (label rows
// l1..l6 for the titles, db1..db6 for the values) and the record's
// description rt1 below them. The report reads its own table, table2, a
// second cursor on the open log with the main table's order and filter,
// which is open only while the report is shown. The window itself is never
// shown; the report shows in a print preview, from which the user prints.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "engine/table/cairn_table.h"
#include "printing/print_columns.h"
#include "report/report.h"
#include "report/report_label.h"
#include "report/report_rich_text.h"

namespace ombrel {

class Tpform : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 6;

  explicit Tpform(QWidget* parent = nullptr);

  // Prepares the report on the log open in `table` and shows its preview;
  // returns when the preview is closed.
  void PreviewRecords(const cairn::TCairnTable& table, const std::vector<TPrintColumn>& columns);

  // At the start of every page: the description follows directly after the
  // last row in use (at the top of the first disabled row), or stays at its
  // design position when all rows are in use.
  void Report1StartPage();
  // The preview has closed: table2 closes.
  void Report1AfterPreview();

  cairn::TCairnTable& table2() { return table2_; }
  TReport& Report1() { return report1_; }
  // Rows 1 to 6.
  TReportLabel& l(int row) { return *labels_.at(static_cast<size_t>(row - 1)); }
  TReportDBText& db(int row) { return *values_.at(static_cast<size_t>(row - 1)); }
  TReportRichText& rt1() { return rt1_; }

 private:
  // Gives the rows, in order, to the first six columns; the rest stay
  // disabled.
  void AssignRows(const std::vector<TPrintColumn>& columns);

  cairn::TCairnTable table2_;
  TReport report1_;
  std::array<std::unique_ptr<TReportLabel>, kRows> labels_;
  std::array<std::unique_ptr<TReportDBText>, kRows> values_;
  TReportRichText rt1_{QStringLiteral("rt1")};
};

}  // namespace ombrel
