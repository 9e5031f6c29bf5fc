#include "ui/help_viewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/dialog_service.h"

namespace ombrel {

THelpViewer& THelpViewer::Instance() {
  static THelpViewer* viewer = new THelpViewer();  // lives until the program ends
  return *viewer;
}

THelpViewer::THelpViewer() : browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Ombrel Help"));
  setModal(false);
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
}

}  // namespace ombrel
