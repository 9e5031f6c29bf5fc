// TReportPreview: the print preview of a report: the pages as they will
// print, with page and zoom controls. Its Print button prints through the
// report (the printer, or a PDF file named through the dialog service)
// and closes the preview; the report's paper is fixed, so the preview
// offers no page set-up and no orientation.
#pragma once

#include <QPrintPreviewDialog>
#include <functional>

class QAction;

namespace ombrel {

class TReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  TReportPreview(QPrinter* printer, QWidget* parent);

  // Prints; true when something was printed (the preview closes then).
  std::function<bool()> OnPrint;

  QAction* PrintAction() const { return print_action_; }
  // The pages the preview shows.
  int PageCount() const;

 private:
  // The preview's action named `text` (as the toolkit names it).
  QAction* FindAction(const char* text) const;

  QAction* print_action_ = nullptr;
};

}  // namespace ombrel
