// Loading a stored text into a document: Rich Text Format when the text is
// RTF, plain text otherwise.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace ombrel {

void LoadRichOrPlainText(const QByteArray& text, QTextDocument& document);

}  // namespace ombrel
