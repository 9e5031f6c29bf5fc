#include "ui/rich_text_loader.h"

#include <QTextDocument>

#include "ui/engine_text.h"

namespace ombrel {

void LoadRichOrPlainText(const QByteArray& text, QTextDocument& document) {
  document.setPlainText(FromEngine(text.toStdString()));
}

}  // namespace ombrel
