#include "ui/help_viewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/dialog_service.h"

namespace ombrel {

THelpViewer::THelpViewer(QWidget* owner) : QDialog(owner), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpviewer"));
  setWindowTitle(QStringLiteral("Ombrel Help"));
  // A window of its own beside its owner, never blocking it; an owner that
  // is modal does not block it either.
  setModal(false);
  setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
}

void THelpViewer::ShowTopic(const QString& help_file, const QString& topic) {
  if (help_file != file_) {
    QFile file(help_file);
    if (!file.open(QIODevice::ReadOnly)) {
      ErrorMessage(QStringLiteral("Unable to open the help file %1.").arg(help_file));
      return;
    }
    browser_->setHtml(QString::fromUtf8(file.readAll()));
    file_ = help_file;
  }
  topic_ = topic;
  browser_->scrollToAnchor(topic);
  show();
  raise();
  activateWindow();
  browser_->setFocus();
}

}  // namespace ombrel
