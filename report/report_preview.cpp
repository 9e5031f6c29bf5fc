/*
 * Builds the report's preview on the toolkit's own preview dialog. It hides the page set-up and
 * orientation actions by their translated captions, and reroutes the Print action to OnPrint,
 * accepting the dialog only when something was printed.
 */
#include "report/report_preview.h"

#include <QAction>
#include <QCoreApplication>
#include <QPrintPreviewWidget>

#include "ui/error_display.h"

namespace ombrel {

TReportPreview::TReportPreview(QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent) {
  setObjectName(QStringLiteral("ReportPreview"));
  // Large enough for the whole tool bar and a readable page.
  resize(820, 900);
  for (const char* hidden : {"Page setup", "Portrait", "Landscape"}) {
    if (QAction* action = FindAction(hidden)) action->setVisible(false);
  }
  // Printing goes through the report instead of the toolkit's print dialog.
  print_action_ = FindAction("Print");
  if (print_action_ != nullptr) {
    // Only this dialog's connections are cut, so any other receivers of the action keep theirs.
    print_action_->disconnect(this);
    connect(print_action_, &QAction::triggered, this, [this] {
      bool printed = false;
      // An unset OnPrint counts as nothing printed, and the preview stays open.
      RunCommand([&] { printed = OnPrint && OnPrint(); });
      if (printed) accept();
    });
  }
}

QAction* TReportPreview::FindAction(const char* text) const {
  // Captions are compared as the toolkit translates them, so the lookup works under a translated
  // interface; a caption that matches nothing gives nullptr, and that action is left as it is.
  QString caption = QCoreApplication::translate("QPrintPreviewDialog", text);
  for (QAction* action : findChildren<QAction*>()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

int TReportPreview::PageCount() const {
  const auto* widget = findChild<QPrintPreviewWidget*>();
  // 0 when no preview widget is found among the dialog's children.
  return widget != nullptr ? widget->pageCount() : 0;
}

}  // namespace ombrel
