// THintTracker: the application's hint mechanism. It watches the mouse and
// the menus of the whole application and sets Application().Hint() to the
// hint (status tip) of the nearest control under the mouse that has one, or
// to the hint of the highlighted menu item.
#pragma once

#include <QObject>

class QWidget;

namespace ombrel {

class THintTracker : public QObject {
  Q_OBJECT
 public:
  // Installs itself on the application.
  explicit THintTracker(QObject* parent = nullptr);
  ~THintTracker() override;

  // The hint of `widget`: its own, else that of the nearest enclosing
  // widget that has one; empty when none does.
  static QString HintOf(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ombrel
