// Taboutforms: the About box, with its picture stretched over the window.
#pragma once

#include <QPixmap>

#include "ui/form.h"

class QLabel;
class QPushButton;

namespace ombrel {

class Taboutforms : public TForm {
  Q_OBJECT
 public:
  explicit Taboutforms(QWidget* parent = nullptr);

  QLabel* Link() const { return link_; }
  QPushButton* OKButton() const { return ok_; }
  // Whether the background picture could be decoded.
  bool HasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QLabel* link_;
  QPushButton* ok_;
};

}  // namespace ombrel
