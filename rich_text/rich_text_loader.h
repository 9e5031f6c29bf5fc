// Loading a stored text into a document and storing a document: Rich Text
// Format when the text is RTF, plain text otherwise.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace ombrel {

void LoadRichOrPlainText(const QByteArray& text, QTextDocument& document);
// The document as it is stored: its RTF source, or nothing at all for an
// empty document (the field stays null).
QByteArray StoredRichText(const QTextDocument& document);

}  // namespace ombrel
