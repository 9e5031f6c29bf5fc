// TPasswordEdit: an entry for a password of at most 10 bytes that shows
// stars and turns every letter into a capital as it is typed.
#pragma once

#include <QLineEdit>

namespace ombrel {

class TPasswordEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TPasswordEdit(QWidget* parent = nullptr, bool capitals = true);
};

}  // namespace ombrel
