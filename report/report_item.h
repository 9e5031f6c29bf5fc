// TReportItem: something a report band prints: its name, its place and size
// in millimetres from the band's top left corner (the design size), and
// whether it prints at all (a disabled item does not).
#pragma once

#include <QSizeF>
#include <QString>

#include "report/report_page.h"

class QPaintDevice;

namespace ombrel {

class TReportItem {
 public:
  explicit TReportItem(QString name) : name_(std::move(name)) {}
  virtual ~TReportItem() = default;
  TReportItem(const TReportItem&) = delete;
  TReportItem& operator=(const TReportItem&) = delete;

  const QString& Name() const { return name_; }
  qreal Left() const { return left_; }
  qreal Top() const { return top_; }
  qreal Width() const { return width_; }
  qreal Height() const { return height_; }
  void SetBounds(qreal left, qreal top, qreal width, qreal height);
  void SetTop(qreal top) { top_ = top; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The item's printout for the band's current record, measured for
  // `device`, with its top at `top` (the design top, or lower when items
  // above it grew). One element for each page it takes: the first at its
  // place on the band, the others continuing at the band's top on the pages
  // that follow. `band` is the band's size.
  virtual TReportElements Render(QPaintDevice& device, QSizeF band, qreal top) const = 0;

 private:
  QString name_;
  qreal left_ = 0;
  qreal top_ = 0;
  qreal width_ = 0;
  qreal height_ = 0;
  bool enabled_ = true;
};

}  // namespace ombrel
