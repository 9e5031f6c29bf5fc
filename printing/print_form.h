// Tprintform: the print window "Print". It is never shown: it hosts the
// rich-text control RichEdit1 in which the printouts of Print Selected and
// of the summary of Print All are composed before they are printed.
#pragma once

#include <vector>

#include "printing/print_columns.h"
#include "ui/form.h"

class QTextEdit;

namespace cairn {
class TDataSet;
}

namespace ombrel {

class Tprintform : public TForm {
  Q_OBJECT
 public:
  explicit Tprintform(QWidget* parent = nullptr);

  QTextEdit* RichEdit1() const { return rich_edit1_; }

  // Prints the current record of `data_set` at once: the field block of
  // `columns`, then the description, Arial 10 points, black.
  void PrintRecord(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns);
  // Prints the summary of every record of `data_set` from the first, in its
  // order and through its filter. Its data-aware controls are suspended
  // meanwhile; it stays on its last record. A PDF file is named first; a
  // progress window follows the records gathered and the pages written, and
  // Cancel there prints nothing.
  void PrintSummary(cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns);
  // Prints the document in RichEdit1 as a job titled `title`.
  void Print(const QString& title);

 private:
  QTextEdit* rich_edit1_;
};

}  // namespace ombrel
