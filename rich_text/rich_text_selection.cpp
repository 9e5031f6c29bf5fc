/*
 * Reports and sets the formatting a toolbar shows for a QTextEdit's insertion point or selection.
 * SelectionAttributes reads alignment and list membership from the cursor's block. It then reads
 * the character attributes either from the format at the insertion point, or by walking every text
 * fragment the selection overlaps and folding their values together. The setters act on a copy of
 * the edit's current cursor. Sizes go through RunStyleOf, so the size shown is the one that would
 * be stored.
 */
#include "rich_text/rich_text_selection.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include "rich_text/rtf_run_style.h"

namespace ombrel {
namespace {

// A format that names no family inherits the document default font, so that font's family is
// reported.
QString FamilyOf(const QTextCharFormat& format, const QFont& base) {
  QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) return families.first();
  return base.family();
}

// The size the text shows, as it is stored: its own, the document's, or
// steps up or down from the document's (a pasted heading's).
int PointSizeOf(const QTextCharFormat& format, const QFont& base) {
  // RunStyleOf gives half points, which are halved and rounded to whole points: 23 half points
  // become 11.5 and then 12.
  return qRound(RunStyleOf(format, base).half_points / 2.0);
}

}  // namespace

TTextAttributes SelectionAttributes(const QTextEdit& edit) {
  QTextCursor cursor = edit.textCursor();
  QFont base = edit.document()->defaultFont();
  TTextAttributes attributes;
  QTextBlockFormat block = cursor.blockFormat();
  // Only the horizontal flags are kept, so a vertical flag in the block format cannot make the
  // value differ from a toolbar's choices.
  attributes.alignment =
      block.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
  if (attributes.alignment == 0) attributes.alignment = Qt::AlignLeft;
  // Any list counts, whatever its style.
  attributes.bullet = cursor.currentList() != nullptr;

  if (!cursor.hasSelection()) {
    QTextCharFormat format = cursor.charFormat();
    attributes.font_name = FamilyOf(format, base);
    attributes.size = PointSizeOf(format, base);
    attributes.bold = format.fontWeight() >= QFont::Bold;
    attributes.italic = format.fontItalic();
    attributes.underline = format.fontUnderline();
    attributes.color = format.foreground().color();
    return attributes;
  }
  // Every character of the selection, fragment by fragment.
  int start = cursor.selectionStart();
  int end = cursor.selectionEnd();
  bool first = true;
  for (QTextBlock b = edit.document()->findBlock(start); b.isValid() && b.position() < end;
       b = b.next()) {
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment fragment = it.fragment();
      // A fragment that ends exactly at the selection start, or starts at its end, shares no
      // character with it and is skipped.
      if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
      QTextCharFormat format = fragment.charFormat();
      QString name = FamilyOf(format, base);
      int size = PointSizeOf(format, base);
      bool bold = format.fontWeight() >= QFont::Bold;
      // The first overlapping fragment seeds every attribute. The colour is never compared
      // afterwards, so a mixed selection reports its first fragment's colour.
      if (first) {
        attributes.font_name = name;
        attributes.size = size;
        attributes.bold = bold;
        attributes.italic = format.fontItalic();
        attributes.underline = format.fontUnderline();
        attributes.color = format.foreground().color();
        first = false;
        continue;
      }
      if (name != attributes.font_name) attributes.font_name.clear();
      if (size != attributes.size) attributes.size = 0;
      // Styles are ANDed, so one plain fragment anywhere turns the style off for the whole
      // selection.
      attributes.bold = attributes.bold && bold;
      attributes.italic = attributes.italic && format.fontItalic();
      attributes.underline = attributes.underline && format.fontUnderline();
    }
  }
  return attributes;
}

void ApplyToSelection(QTextEdit& edit, const QTextCharFormat& format) {
  QTextCursor cursor = edit.textCursor();
  // The edit's current char format is merged as well, so text typed next takes the format whether
  // or not anything was selected.
  if (cursor.hasSelection()) cursor.mergeCharFormat(format);
  edit.mergeCurrentCharFormat(format);
}

void SetParagraphAlignment(QTextEdit& edit, Qt::Alignment alignment) {
  QTextCursor cursor = edit.textCursor();
  QTextBlockFormat format;
  format.setAlignment(alignment);
  // The merged format carries only the alignment, so indents and other paragraph properties of
  // every block the selection touches are kept.
  cursor.mergeBlockFormat(format);
  edit.setTextCursor(cursor);
}

void SetParagraphBullet(QTextEdit& edit, bool bullet) {
  QTextCursor cursor = edit.textCursor();
  if (bullet) {
    // Turning bullets on leaves a paragraph that is already in a list, numbered or not, unchanged.
    if (cursor.currentList() == nullptr) {
      QTextListFormat list;
      list.setStyle(QTextListFormat::ListDisc);
      list.setIndent(1);
      cursor.createList(list);
    }
  } else if (QTextList* list = cursor.currentList()) {
    // The paragraphs of the selection leave the list and lose its indent.
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    // The test is <= end, so a block starting exactly at the selection end is also taken out of
    // its list.
    for (QTextBlock b = edit.document()->findBlock(start); b.isValid() && b.position() <= end;
         b = b.next()) {
      if (b.textList() == nullptr) continue;
      b.textList()->remove(b);
      QTextCursor at(b);
      QTextBlockFormat format = b.blockFormat();
      // Only the list entry is removed by the list, so the block's own indent is zeroed to bring
      // the paragraph back to the margin.
      format.setIndent(0);
      at.setBlockFormat(format);
    }
    Q_UNUSED(list);
  }
}

}  // namespace ombrel
