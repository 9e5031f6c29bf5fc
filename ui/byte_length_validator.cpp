#include "ui/byte_length_validator.h"

#include <QLineEdit>

namespace ombrel {
namespace {

// The UTF-8 bytes of the character that ends just before `end`, and how many
// UTF-16 code units it takes (2 for a surrogate pair, which is never split).
struct TCharBefore {
  int bytes;
  int units;
};

TCharBefore CharBefore(const QString& text, int end) {
  const char16_t last = text[end - 1].unicode();
  if (QChar::isLowSurrogate(last) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode()))
    return {4, 2};
  if (last < 0x80) return {1, 1};
  if (last < 0x800) return {2, 1};
  return {3, 1};
}

// Removes characters before `end`, back to `floor` at most, until `excess`
// bytes are gone; returns the new end.
int CutBefore(QString& text, int end, int floor, qsizetype& excess) {
  int start = end;
  while (excess > 0 && start > floor) {
    const TCharBefore c = CharBefore(text, start);
    start -= c.units;
    excess -= c.bytes;
  }
  text.remove(start, end - start);
  return start;
}

}  // namespace

TByteLengthValidator::TByteLengthValidator(int max_bytes, QObject* parent)
    : QValidator(parent), max_bytes_(max_bytes) {}

QValidator::State TByteLengthValidator::validate(QString& input, int& pos) const {
  qsizetype excess = input.toUtf8().size() - max_bytes_;
  if (excess <= 0) return Acceptable;
  // The box calls this with the cursor behind what was just typed or pasted.
  pos = CutBefore(input, pos, 0, excess);
  if (excess > 0) CutBefore(input, static_cast<int>(input.size()), pos, excess);
  return Acceptable;
}

void LimitBytes(QLineEdit& edit, int max_bytes) {
  auto* current = qobject_cast<const TByteLengthValidator*>(edit.validator());
  if (max_bytes < 0) {
    if (current != nullptr) edit.setValidator(nullptr);
    return;
  }
  if (current != nullptr && current->MaxBytes() == max_bytes) return;
  edit.setValidator(new TByteLengthValidator(max_bytes, &edit));
  if (current != nullptr) delete current;
}

}  // namespace ombrel
