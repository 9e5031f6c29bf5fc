/*
 * Sets an item's design bounds in millimetres, all four at once.
 */
#include "report/report_item.h"

namespace ombrel {

void TReportItem::SetBounds(qreal left, qreal top, qreal width, qreal height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

}  // namespace ombrel
