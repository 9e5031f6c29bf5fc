// Writes a QTextDocument as plain, conventional Rich Text Format, the way a
// rich-edit control does, so that word processors read it back with the
// same formatting:
//
//   {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fprq2\fcharset0 Arial;}...}
//   {\colortbl ;\red255\green0\blue0;}
//   \deftab1200\viewkind4\uc1\pard\qc\tqr\tx4320\f0\fs20 text\par
//   \pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li720 ...\par
//   }
//
// Font 0 is the document's default font; \deftab gives the document's
// distance between default tab stops. Each paragraph starts with \pard and
// its own formatting (alignment, indents, spacing, tab stops) and ends with
// \par; character formatting is written
// where it changes (font, size in half points, bold, italic, underline,
// strike-through, super- and subscript, colour with \cf0 for the automatic
// colour, highlight). Bulleted and numbered paragraphs are written twice:
// with a rich-edit control's paragraph numbering, and with word processors'
// list tables (\lsN\ilvlK, rtf_list_table_writer.h), each list a list of
// its own, so that readers of either form number them as the editor does. Text outside ASCII is
// written as
// \'hh in Windows-1252, or as \uN with a one-character fallback.
#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace ombrel {

QByteArray WriteRtf(const QTextDocument& document);

}  // namespace ombrel
