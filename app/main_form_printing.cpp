// Tmainform: printing the current record and all records.
#include <QCheckBox>
#include <QCoreApplication>

#include "app/main_form.h"
#include "data_controls/db_grid.h"
#include "printing/p_form.h"
#include "printing/print_all_form.h"
#include "printing/print_columns.h"
#include "printing/print_form.h"

namespace ombrel {

void Tmainform::SpeedButton1Click() {
  if (dialogs_.printallform == nullptr || dialogs_.printallform->ShowModal() != QDialog::Accepted)
    return;
  std::vector<TPrintColumn> columns = VisiblePrintColumns(*dbgrid1_);
  if (dialogs_.printallform->CheckBox1()->isChecked()) {
    dialogs_.printform->PrintSummary(table1_, columns);
  } else {
    dialogs_.pform->PreviewRecords(table1_, columns);
    dbgrid1_->viewport()->update();
  }
}

void Tmainform::SpeedButton2Click() {
  checkshownrecord();
  // What is pending is painted first; the user's input waits for the print.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (dialogs_.printform != nullptr)
    dialogs_.printform->PrintRecord(table1_, VisiblePrintColumns(*dbgrid1_));
}

}  // namespace ombrel
