// TByteLengthValidator: keeps a one-line box's text within a number of UTF-8
// bytes, as the string field or the column behind the box counts its size.
// Text typed or pasted beyond the limit is cut on a whole character, as a
// box's own character limit cuts it: what was just inserted loses its end,
// the text around it stays.
#pragma once

#include <QValidator>

class QLineEdit;

namespace ombrel {

class TByteLengthValidator : public QValidator {
  Q_OBJECT
 public:
  TByteLengthValidator(int max_bytes, QObject* parent);

  int MaxBytes() const { return max_bytes_; }
  void SetMaxBytes(int max_bytes) { max_bytes_ = max_bytes; }

  State validate(QString& input, int& pos) const override;

 private:
  int max_bytes_;
};

// Limits `edit` to `max_bytes` bytes of UTF-8, or lifts the limit when
// `max_bytes` is negative.
void LimitBytes(QLineEdit& edit, int max_bytes);

}  // namespace ombrel
