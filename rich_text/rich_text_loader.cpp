/*
 * Loads stored field bytes into a document through the RTF reader, and stores a document back as
 * RTF, an empty document as no bytes.
 */
#include "rich_text/rich_text_loader.h"

#include <QTextDocument>

#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"

namespace ombrel {

void LoadRichOrPlainText(const QByteArray& text, QTextDocument& document) {
  ReadRtf(text, document);
}

QByteArray StoredRichText(const QTextDocument& document) {
  if (document.isEmpty()) return QByteArray();
  return WriteRtf(document);
}

}  // namespace ombrel
