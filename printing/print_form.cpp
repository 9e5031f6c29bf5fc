#include "printing/print_form.h"

#include <QPrinter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "engine/dataset/data_set.h"
#include "printing/record_document.h"
#include "printing/summary.h"
#include "ui/document_printer.h"
#include "ui/field_text.h"
#include "ui/hidden_text_layout.h"
#include "ui/print_fonts.h"
#include "ui/printer.h"
#include "ui/work_progress.h"

namespace ombrel {
namespace {

// Suspends a dataset's data-aware controls for a scope; they are resumed
// also when the work stops on an error.
class TControlsSuspended {
 public:
  explicit TControlsSuspended(cairn::TDataSet& data_set) : data_set_(data_set) {
    data_set_.DisableControls();
  }
  ~TControlsSuspended() { data_set_.EnableControls(); }
  TControlsSuspended(const TControlsSuspended&) = delete;
  TControlsSuspended& operator=(const TControlsSuspended&) = delete;

 private:
  cairn::TDataSet& data_set_;
};

}  // namespace

Tprintform::Tprintform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("printform"));
  setWindowTitle(QStringLiteral("Print"));
  rich_edit1_ = new QTextEdit(this);
  rich_edit1_->setObjectName(QStringLiteral("RichEdit1"));
  rich_edit1_->setAcceptRichText(true);
  // The control is never shown: its document is laid out only when printed.
  rich_edit1_->document()->setDocumentLayout(new THiddenTextLayout(rich_edit1_->document()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rich_edit1_);
}

void Tprintform::PrintRecord(const cairn::TDataSet& data_set,
                             const std::vector<TPrintColumn>& columns) {
  rich_edit1_->update();
  rich_edit1_->setLineWrapMode(QTextEdit::WidgetWidth);
  rich_edit1_->clear();
  QTextDocument& document = *rich_edit1_->document();
  document.setDefaultFont(ArialFont(10));
  ComposeRecordDocument(document, FieldBlock(data_set, columns),
                        FieldBytes(data_set, QStringLiteral("description")));
  Print(QStringLiteral("Ombrel"));
}

void Tprintform::PrintSummary(cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns) {
  // Where the printout becomes a PDF file, the user names it before the
  // work starts: no question waits at its end, under the progress window.
  std::unique_ptr<QPrinter> printer = OpenPrinter(parentWidget(), QStringLiteral("Ombrel"));
  if (!printer) return;
  TControlsSuspended suspended(data_set);
  data_set.First();
  rich_edit1_->clear();
  rich_edit1_->setLineWrapMode(QTextEdit::NoWrap);
  QStringList lines{SummaryHeading(data_set, columns)};
  TWorkProgress progress(parentWidget(), QStringLiteral("Gathering the records..."),
                         data_set.RecordCount());
  while (!data_set.Eof()) {
    lines << SummaryLine(data_set, columns);
    data_set.Next();
    if (!progress.Step(static_cast<int>(lines.size()) - 1)) return;
  }
  ComposeSummaryDocument(*rich_edit1_->document(), lines);
  PrintDocumentOn(*rich_edit1_->document(), *printer, progress);
}

void Tprintform::Print(const QString& title) {
  PrintDocument(*rich_edit1_->document(), title, parentWidget());
}

}  // namespace ombrel
