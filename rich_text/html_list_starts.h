// The start numbers of ordered lists in HTML, which the toolkit's HTML
// import drops: a browser that copies the items from five on of a numbered
// list offers <ol start="5">, and the pasted items must show "5.", "6.".
#pragma once

#include <QString>

class QTextDocument;

namespace ombrel {

// Gives the lists of `document`, imported by the toolkit from `html`, the
// start numbers the HTML's <ol> elements name. The toolkit makes one list
// for each <ol> and <ul> that holds an item, in the order the elements
// open; when the document's lists do not pair off with the HTML's list
// elements one to one (an element without items, say), nothing is changed.
void ApplyHtmlListStarts(const QString& html, QTextDocument& document);

// Whether `html` names a start for any ordered list.
bool HtmlNamesListStarts(const QString& html);

}  // namespace ombrel
