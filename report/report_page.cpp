/*
 * Converts millimetres to a paint device's pixels by the device's logical resolution, and finds a
 * laid-out page's element by the name of the item that made it.
 */
#include "report/report_page.h"

#include <QPaintDevice>

namespace ombrel {

TDeviceScale TDeviceScale::Of(const QPaintDevice& device) {
  constexpr qreal kMillimetresPerInch = 25.4;
  // At 96 dpi, 96 / 25.4 gives about 3.78 pixels per millimetre.
  return TDeviceScale{device.logicalDpiX() / kMillimetresPerInch,
                      device.logicalDpiY() / kMillimetresPerInch};
}

QRectF TDeviceScale::ToPixels(const QRectF& millimetres) const {
  return QRectF(millimetres.left() * x, millimetres.top() * y, millimetres.width() * x,
                millimetres.height() * y);
}

const TReportElement* TReportPage::Find(const QString& name) const {
  for (const std::unique_ptr<TReportElement>& element : elements) {
    if (element->Name() == name) return element.get();
  }
  return nullptr;
}

}  // namespace ombrel
