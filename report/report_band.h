// TReportBand: a band of a report, printed once for each record: its items
// (not owned) laid out on it for the record at hand. An item that grows
// (a label that wraps) pushes down the items that lie wholly below it, so
// that nothing prints over anything else; an item that grows past the
// band's bottom continues on the pages that follow.
#pragma once

#include <QSizeF>
#include <vector>

#include "report/report_page.h"

class QPaintDevice;

namespace ombrel {

class TReportItem;

class TReportBand {
 public:
  // Millimetres.
  QSizeF Size() const { return size_; }
  void SetSize(QSizeF size) { size_ = size; }
  void AddItem(TReportItem* item) { items_.push_back(item); }

  // The band's printout for the current record, measured for `device`: the
  // elements of its first page, then of every page it continues on, in
  // millimetres from the band's top left corner on its page. At least one
  // page; disabled items print nothing.
  std::vector<TReportElements> Render(QPaintDevice& device) const;

 private:
  QSizeF size_;
  std::vector<TReportItem*> items_;
};

}  // namespace ombrel
