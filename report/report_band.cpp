#include "report/report_band.h"

#include <algorithm>

#include "report/report_item.h"

namespace ombrel {
namespace {

// How far an item is pushed down, and how much it grew past its design
// height on its first page.
struct TPlacement {
  const TReportItem* item;
  qreal shift;
  qreal growth;
};

// Small differences in millimetres are rounding, not overlap.
constexpr qreal kTolerance = 0.01;

}  // namespace

std::vector<TReportElements> TReportBand::Render(QPaintDevice& device) const {
  std::vector<const TReportItem*> items;
  for (const TReportItem* item : items_) {
    if (item->Enabled()) items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const TReportItem* a, const TReportItem* b) { return a->Top() < b->Top(); });
  std::vector<TReportElements> pages(1);
  std::vector<TPlacement> placed;
  for (const TReportItem* item : items) {
    qreal shift = 0;
    for (const TPlacement& above : placed) {
      if (above.item->Top() + above.item->Height() <= item->Top() + kTolerance) {
        shift = std::max(shift, above.shift + above.growth);
      }
    }
    TReportElements elements = item->Render(device, size_, item->Top() + shift);
    qreal growth =
        elements.empty() ? 0 : std::max<qreal>(0, elements[0]->Rect().height() - item->Height());
    placed.push_back(TPlacement{item, shift, growth});
    if (elements.size() > pages.size()) pages.resize(elements.size());
    for (size_t page = 0; page < elements.size(); ++page)
      pages[page].push_back(std::move(elements[page]));
  }
  return pages;
}

}  // namespace ombrel
