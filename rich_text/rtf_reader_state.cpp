/*
 * Turns the reader's per-group state into the styles the document builder takes. Fonts and colours
 * are looked up by number in the document's tables. List membership comes either from a word
 * processor's list (\lsN with \ilvlN), read from the list table, or from a rich-edit \pn
 * numbering, whose level is taken from the left indent. A paragraph that ends up in no list has
 * its list fields reset.
 */
#include "rich_text/rtf_reader_state.h"

#include <algorithm>

#include "rich_text/rtf_color_table.h"
#include "rich_text/rtf_font_table.h"
#include "rich_text/rtf_list_style.h"
#include "rich_text/rtf_list_table.h"

namespace ombrel {
namespace {

// The list style of a rich-edit numbering: a bullet, or numbers of the kind
// named (decimal when none is).
QTextListFormat::Style NumberingStyle(const TRtfNumberingState& numbering) {
  // Example: a \pn giving only a level above 0 yields decimal numbers, and a continuation
  // paragraph stays out of the list.
  if (!numbering.active || numbering.continuation) return QTextListFormat::ListStyleUndefined;
  if (numbering.bullet) return QTextListFormat::ListDisc;
  if (numbering.numbering != QTextListFormat::ListStyleUndefined) return numbering.numbering;
  if (numbering.body || numbering.level > 0) return QTextListFormat::ListDecimal;
  return QTextListFormat::ListStyleUndefined;
}

}  // namespace

TRtfRunStyle RunStyleOfState(const TRtfCharState& state, const TRtfDocumentTables& tables) {
  // A negative font number falls back to the default font; a highlight of 0 keeps the background
  // already in state.style.
  TRtfRunStyle style = state.style;
  if (const TRtfFont* font =
          tables.fonts.Find(state.font >= 0 ? state.font : tables.default_font)) {
    style.family = font->name;
    style.hint = StyleHintOf(font->family);
  }
  style.color = tables.colors.Find(state.color);
  if (state.highlight != 0) style.highlight = tables.colors.Find(state.highlight);
  return style;
}

TRtfParagraphStyle ParagraphStyleOfState(const TRtfParagraphState& state,
                                         const TRtfDocumentTables& tables) {
  TRtfParagraphStyle style = state.style;
  // A \lsN list takes precedence over any \pn state.
  if (state.list_number != 0) {
    style.list_style = tables.lists.StyleOf(state.list_number, state.list_level);
    style.list_level = state.list_level + 1;
    style.list_number = state.list_number;
    if (!IsBulletStyle(style.list_style)) {
      style.list_label = tables.lists.LabelOf(state.list_number, state.list_level);
    }
    style.list_start = tables.lists.StartOf(state.list_number, state.list_level);
  } else {
    style.list_style = NumberingStyle(state.numbering);
    if (state.numbering.own) style.list_start = state.numbering.start;
    // A rich-edit list's level shows only in its indent.
    style.list_level =
        std::clamp((style.left_twips + kListIndentTwips / 2) / kListIndentTwips, 1, kMaxListLevel);
    const bool has_label = !state.numbering.before.isEmpty() || !state.numbering.after.isEmpty();
    // The level's index (level minus one) stands where the number goes, as in the list table's
    // labels: "(" and ")" at level 1 give "(", U+0000, ")".
    if (has_label && !IsBulletStyle(style.list_style)) {
      style.list_label = state.numbering.before +
                         QChar(static_cast<char16_t>(style.list_level - 1)) + state.numbering.after;
    }
  }
  if (!style.IsListItem()) {
    style.list_level = 0;
    style.list_number = 0;
    style.list_start = kNoListStart;
    style.list_label.clear();
  }
  return style;
}

}  // namespace ombrel
