/*
 * Builds and runs a detail report with one record per page. The constructor lays out six title and
 * value rows and the description box on the detail band, and hooks the page-start and
 * after-preview events. PreviewRecords points the report's own table at the grid's table, index
 * and filter, gives the rows to the chosen columns and shows the preview. At each page start the
 * description moves up to the first unused row. table2 is closed after the preview, on a thrown
 * error, and again when the preview closes.
 */
#include "printing/p_form.h"

#include "ui/print_fonts.h"

namespace ombrel {
namespace {

// The report's layout, in millimetres: the band from the margins' corner,
// the items from the band's top left corner.
constexpr qreal kMargin = 12.7;
constexpr qreal kBandWidth = 190.5;
constexpr qreal kBandHeight = 252.4;
// The array size ties the tops to kRows, and Report1StartPage also uses these tops to place the
// description.
constexpr qreal kRowTops[Tpform::kRows] = {4.2, 10.6, 16.9, 23.3, 29.6, 36.0};
constexpr qreal kRowHeight = 4.5;
constexpr qreal kTitleLeft = 7.9;
constexpr qreal kValueLeft = 35.5;
// A title longer than the room before the values breaks into lines there.
constexpr qreal kTitleGap = 1.0;
constexpr qreal kDescriptionLeft = 10.6;
constexpr qreal kDescriptionTop = 48.7;
constexpr qreal kDescriptionWidth = 171.2;
constexpr qreal kDescriptionHeight = 195.0;
// A font size in points, unlike the lengths above.
constexpr qreal kPoints = 10;

}  // namespace

Tpform::Tpform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("pform"));
  hide();
  table2_.SetLockRetryCount(15);
  table2_.SetLockWaitTime(100);
  table2_.SetForceBufferFlush(false);

  report1_.SetTitle(QStringLiteral("Ombrel"));
  report1_.SetPage(QPageSize::Letter, kMargin);
  report1_.SetDataSet(&table2_);
  TReportBand& band = report1_.DetailBand();
  band.SetSize(QSizeF(kBandWidth, kBandHeight));
  for (int row = 0; row < kRows; ++row) {
    auto title = std::make_unique<TReportLabel>(QStringLiteral("l%1").arg(row + 1));
    auto value = std::make_unique<TReportDBText>(QStringLiteral("db%1").arg(row + 1));
    title->SetBounds(kTitleLeft, kRowTops[row], 0, kRowHeight);
    // A title may grow to 35.5 - 7.9 - 1.0 = 26.6 mm, ending 1 mm before the value column, and
    // wraps beyond that.
    title->SetMaxWidth(kValueLeft - kTitleLeft - kTitleGap);
    value->SetBounds(kValueLeft, kRowTops[row], 0, kRowHeight);
    value->SetDataSet(&table2_);
    // The casts give the initializer list one element type; the band gets raw pointers while the
    // arrays keep ownership.
    for (TReportLabel* label :
         {static_cast<TReportLabel*>(title.get()), static_cast<TReportLabel*>(value.get())}) {
      label->SetFont(ArialFont(kPoints));
      label->SetWordWrap(true);
      band.AddItem(label);
    }
    // Moving the unique_ptr leaves the object where it is, so the pointer the band holds stays
    // valid.
    labels_[static_cast<size_t>(row)] = std::move(title);
    values_[static_cast<size_t>(row)] = std::move(value);
  }
  rt1_.SetBounds(kDescriptionLeft, kDescriptionTop, kDescriptionWidth, kDescriptionHeight);
  rt1_.SetDataSet(&table2_);
  rt1_.SetDataField(QStringLiteral("description"));
  rt1_.SetDefaultFont(ArialFont(kPoints));
  band.AddItem(&rt1_);
  report1_.OnStartPage = [this] { Report1StartPage(); };
  report1_.AfterPreview = [this] { Report1AfterPreview(); };
}

void Tpform::PreviewRecords(const cairn::TCairnTable& table,
                            const std::vector<TPrintColumn>& columns) {
  table2_.Close();
  table2_.SetTableName(table.TableName());
  table2_.SetIndexName(table.IndexName());
  // The same records as the grid shows: the filter with its options.
  table2_.SetFilterOptions(table.FilterOptions());
  table2_.SetFilter(table.Filter());
  table2_.SetFiltered(table.Filtered());
  try {
    table2_.Open();
    AssignRows(columns);
    report1_.Preview(parentWidget());
  } catch (...) {
    table2_.Close();
    throw;
  }
  // A report cancelled while it was prepared shows no preview: table2
  // closes all the same.
  table2_.Close();
}

void Tpform::AssignRows(const std::vector<TPrintColumn>& columns) {
  for (int row = 0; row < kRows; ++row) {
    // Every row is cleared and disabled first, so columns from an earlier preview do not linger.
    l(row + 1).SetCaption(QString());
    l(row + 1).SetEnabled(false);
    db(row + 1).SetEnabled(false);
  }
  for (size_t row = 0; row < columns.size() && row < kRows; ++row) {
    TReportLabel& title = *labels_[row];
    TReportDBText& value = *values_[row];
    title.SetCaption(columns[row].title);
    value.SetDataField(columns[row].field_name);
    title.SetEnabled(true);
    value.SetEnabled(true);
  }
}

void Tpform::Report1StartPage() {
  for (int row = 0; row < kRows; ++row) {
    // Rows are enabled from the first onward, so the first disabled row ends the used ones: with
    // four columns the description starts at row 5's top, 29.6 mm.
    if (!labels_[static_cast<size_t>(row)]->Enabled()) {
      rt1_.SetTop(kRowTops[row]);
      return;
    }
  }
  rt1_.SetTop(kDescriptionTop);
}

void Tpform::Report1AfterPreview() {
  table2_.Close();
}

}  // namespace ombrel
