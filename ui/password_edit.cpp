/*
 * Sets up a line edit for passwords: masked echo, a 10-byte limit, and, when asked for, letters
 * turned to capitals as they are typed.
 */
#include "ui/password_edit.h"

#include "ui/byte_length_validator.h"

namespace ombrel {

TPasswordEdit::TPasswordEdit(QWidget* parent, bool capitals) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
  // Stars, whatever the style's own password character.
  setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  LimitBytes(*this, 10);
  if (!capitals) return;
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    QString upper = text.toUpper();
    if (upper == text) return;
    // The cursor position is saved because setText would otherwise move the cursor to the end.
    int position = cursorPosition();
    setText(upper);
    setCursorPosition(position);
  });
}

}  // namespace ombrel
