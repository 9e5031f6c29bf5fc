/*
 * Collects colour-table entries one at a time. Components go into scratch values until EndEntry
 * appends a colour, or none, and resets them, so entry indices follow the order of the semicolons.
 */
#include "rich_text/rtf_color_table.h"

#include <algorithm>

namespace ombrel {

void TRtfColorTable::SetComponent(TComponent component, int value) {
  // Out-of-range values are clamped: \red300 gives 255.
  value = std::clamp(value, 0, 255);
  switch (component) {
    case TComponent::kRed:
      red_ = value;
      break;
    case TComponent::kGreen:
      green_ = value;
      break;
    case TComponent::kBlue:
      blue_ = value;
      break;
  }
  has_component_ = true;
}

void TRtfColorTable::EndEntry() {
  if (has_component_) {
    // Components an entry lacks stay 0, so "\red255;" alone gives pure red.
    colors_.emplace_back(QColor(red_, green_, blue_));
  } else {
    colors_.emplace_back(std::nullopt);
  }
  red_ = green_ = blue_ = 0;
  has_component_ = false;
}

std::optional<QColor> TRtfColorTable::Find(int index) const {
  // Negative and past-the-end indices give none, as the automatic colour does.
  if (index < 0 || static_cast<size_t>(index) >= colors_.size()) return std::nullopt;
  return colors_[static_cast<size_t>(index)];
}

}  // namespace ombrel
