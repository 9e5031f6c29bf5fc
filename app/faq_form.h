// Tfaqform: the frequently asked questions, read from progpath + "faq.txt"
// each time the window is shown (as rich text when the file is in Rich Text
// Format, else as plain text).
#pragma once

#include "ui/form.h"

class QPushButton;
class QTextEdit;

namespace ombrel {

class Tfaqform : public TForm {
  Q_OBJECT
 public:
  explicit Tfaqform(QWidget* parent = nullptr);

  QTextEdit* Text() const { return text_; }
  QPushButton* CloseButton() const { return close_; }
  QPushButton* PrintButton() const { return print_; }
  // "Print": the text as a document titled "FAQ".
  std::function<void()> OnPrint;

 protected:
  void FormShow() override;

 private:
  QTextEdit* text_;
  QPushButton* close_;
  QPushButton* print_;
};

}  // namespace ombrel
