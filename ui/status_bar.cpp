/*
 * Builds a row of sunken plain-text labels, one per width, which later calls address by their
 * index.
 */
#include "ui/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ombrel {

TStatusBar::TStatusBar(const std::vector<int>& widths, QWidget* parent) : QFrame(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 1, 0, 0);
  layout->setSpacing(2);
  for (size_t i = 0; i < widths.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setContentsMargins(2, 0, 2, 0);
    panel->setTextFormat(Qt::PlainText);
    // With widths {100, 200}, the first panel is fixed at 100 pixels, and the last gets at least
    // 200 plus the stretch.
    if (i + 1 < widths.size()) {
      panel->setFixedWidth(widths[i]);
      layout->addWidget(panel);
    } else {
      panel->setMinimumWidth(widths[i]);
      layout->addWidget(panel, 1);
    }
    panels_.push_back(panel);
  }
  setFixedHeight(fontMetrics().height() + 8);
}

QString TStatusBar::PanelText(int index) const {
  // at() throws std::out_of_range for an index outside the panels, including negative ones after
  // the cast.
  return panels_.at(static_cast<size_t>(index))->text();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  panels_.at(static_cast<size_t>(index))->setText(text);
}

}  // namespace ombrel
