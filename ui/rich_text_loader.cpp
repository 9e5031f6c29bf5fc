/*
 * Reads stored text through the RTF reader and writes a document back as RTF.
 */
#include "ui/rich_text_loader.h"

#include <QTextDocument>

#include "ui/rtf_reader.h"
#include "ui/rtf_writer.h"

namespace ombrel {

void LoadRichOrPlainText(const QByteArray& text, QTextDocument& document) {
  ReadRtf(text, document);
}

QByteArray StoredRichText(const QTextDocument& document) {
  // An empty document is stored as no bytes.
  if (document.isEmpty()) return QByteArray();
  return WriteRtf(document);
}

}  // namespace ombrel
