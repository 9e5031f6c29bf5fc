#include "ui/hint_tracker.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QWidget>

#include "ui/application.h"

namespace ombrel {

THintTracker::THintTracker(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

THintTracker::~THintTracker() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

QString THintTracker::HintOf(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (!widget->statusTip().isEmpty()) return widget->statusTip();
    if (widget->isWindow()) break;
  }
  return QString();
}

bool THintTracker::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  switch (event->type()) {
    case QEvent::Enter:
      Application().SetHint(HintOf(widget));
      break;
    case QEvent::Leave:
      // The mouse goes back to the enclosing control; a control it enters
      // instead sends its own Enter right after.
      if (!widget->isWindow()) Application().SetHint(HintOf(widget->parentWidget()));
      break;
    case QEvent::StatusTip:
      // Menus announce their highlighted item's hint this way; controls'
      // own announcements are covered by Enter and Leave.
      if (qobject_cast<QMenu*>(widget) != nullptr || qobject_cast<QMenuBar*>(widget) != nullptr) {
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip());
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace ombrel
