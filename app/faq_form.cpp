/*
 * Read-only window for the FAQ text. Each show reads progpath + "faq.txt" whole, loads it into the
 * text view's document as rich or plain text, and returns the view to the top. Close accepts the
 * dialog. Print runs the owner-supplied OnPrint through RunCommand and does nothing while none is
 * set.
 */
#include "app/faq_form.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <stdexcept>

#include "rich_text/rich_text_loader.h"
#include "ui/error_display.h"
#include "users/run_values.h"

namespace ombrel {

Tfaqform::Tfaqform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("faqform"));
  setWindowTitle(QStringLiteral("faqform"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetOuterSize(QSize(544, 375), false);
  SetHelpContext(1000);
  text_ = new QTextEdit(this);
  text_->setReadOnly(true);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  text_->setFont(font);
  close_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                           QStringLiteral("Close"), this);
  print_ = new QPushButton(QStringLiteral("Print"), this);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(close_);
  buttons->addWidget(print_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(print_, &QPushButton::clicked, this, [this] {
    // OnPrint is an empty std::function until the owner assigns it, and calling an empty one would
    // throw.
    if (OnPrint) RunCommand(OnPrint);
  });
}

void Tfaqform::FormShow() {
  QString path = RunValues().progpath + QStringLiteral("faq.txt");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    // A missing or unreadable file makes the show throw, and the view keeps whatever text it had
    // before.
    throw std::runtime_error(("Cannot open file " + path).toStdString());
  }
  LoadRichOrPlainText(file.readAll(), *text_->document());
  // The questions are read from the first.
  text_->moveCursor(QTextCursor::Start);
  // The scroll bar is also set to its top explicitly, so the first line shows rather than just the
  // cursor.
  text_->verticalScrollBar()->setValue(0);
}

}  // namespace ombrel
