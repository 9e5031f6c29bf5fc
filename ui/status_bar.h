// TStatusBar: a bar of text panels of fixed widths (the last one takes what
// is left), without a size grip.
#pragma once

#include <QFrame>
#include <QString>
#include <vector>

class QLabel;

namespace ombrel {

class TStatusBar : public QFrame {
  Q_OBJECT
 public:
  // One panel per width.
  explicit TStatusBar(const std::vector<int>& widths, QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);

 private:
  std::vector<QLabel*> panels_;
};

}  // namespace ombrel
