// The start numbers of ordered lists in HTML, which the toolkit's HTML
// import and export drop: a browser that copies the items from five on of
// a numbered list offers <ol start="5">, and the pasted items must show
// "5.", "6."; a copy of them from here offers the same to other programs.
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

// Whether any list of `document` counts from elsewhere than one.
bool HasListStarts(const QTextDocument& document);

// The document as HTML for other programs, its lists that count from
// elsewhere than one as ordered lists with their start: the toolkit's own
// export knows no start, and writes such a list as a bulleted one.
QString HtmlWithListStarts(const QTextDocument& document);

}  // namespace ombrel
