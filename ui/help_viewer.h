// THelpViewer: the program's help window. The help file is an HTML document
// whose topics are anchors named after their topic ("CONTENTS") or context
// number ("13000"); opening it at a topic shows the window and scrolls there.
// The window belongs to the window it was asked from, so that it stays
// usable above a modal dialog and goes with the program.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace ombrel {

class THelpViewer : public QDialog {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* owner);
  // Loads `help_file` (when it is not the one shown) and shows `topic`. A
  // file that cannot be read gives an error message.
  void ShowTopic(const QString& help_file, const QString& topic);
  const QString& CurrentTopic() const { return topic_; }
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  QString file_;
  QString topic_;
};

}  // namespace ombrel
