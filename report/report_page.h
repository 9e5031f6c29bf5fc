// A page of a report as it is laid out: the pieces printed on it, each with
// its place on the paper in millimetres from the paper's top left corner.
// A laid-out page no longer needs the records it was made from.
#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

namespace ombrel {

// The scale of a paint device: its pixels per millimetre.
struct TDeviceScale {
  qreal x = 1;
  qreal y = 1;
  static TDeviceScale Of(const QPaintDevice& device);
  QRectF ToPixels(const QRectF& millimetres) const;
};

class TReportElement {
 public:
  TReportElement(QString name, QRectF rect) : name_(std::move(name)), rect_(rect) {}
  virtual ~TReportElement() = default;
  TReportElement(const TReportElement&) = delete;
  TReportElement& operator=(const TReportElement&) = delete;

  // The report item it was made by (`l1`, `db1`, `rt1` ...).
  const QString& Name() const { return name_; }
  // Millimetres, on the band while the band is laid out, on the paper once
  // the page is.
  const QRectF& Rect() const { return rect_; }
  void MoveBy(qreal dx, qreal dy) { rect_.translate(dx, dy); }
  // The text printed, without formatting.
  virtual QString Text() const = 0;
  virtual void Paint(QPainter& painter, const TDeviceScale& scale) const = 0;

 private:
  QString name_;
  QRectF rect_;
};

using TReportElements = std::vector<std::unique_ptr<TReportElement>>;

struct TReportPage {
  TReportElements elements;
  // The element made by item `name`; nullptr when the page has none.
  const TReportElement* Find(const QString& name) const;
};

}  // namespace ombrel
