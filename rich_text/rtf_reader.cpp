#include "rich_text/rtf_reader.h"

#include <QStringDecoder>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_clean_text.h"
#include "rich_text/rtf_code_page.h"
#include "rich_text/rtf_color_table.h"
#include "rich_text/rtf_document_builder.h"
#include "rich_text/rtf_font_table.h"
#include "rich_text/rtf_keywords.h"
#include "rich_text/rtf_list_style.h"
#include "rich_text/rtf_list_table.h"
#include "rich_text/rtf_reader_state.h"
#include "rich_text/rtf_tokenizer.h"

namespace ombrel {
namespace {

constexpr std::string_view kRtfHeader = "{\\rtf";

// Groups nested deeper than this share the state of the deepest one kept;
// documents of word processors nest a few tens at most.
constexpr size_t kMaxDepth = 128;
// Limits on values from the text: 22 inches, RTF's largest size, and a
// fallback of at most this many characters.
constexpr int kMaxLengthTwips = 31680;
// In half points, 2 is 1 point and 3276 is 1638 points; \fs without a parameter takes
// kRtfDefaultHalfPoints rather than these limits.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUnicodeSkip = 32;
// The text before or after a number is a few characters.
constexpr qsizetype kMaxNumberingText = 32;
// Word processors allow a few tens of tab stops in a paragraph.
constexpr size_t kMaxTabStops = 64;

// Where the current group's text and control words go. Because a nested group starts with a copy
// of its parent's state, a destination such as kSkip covers every group inside it too.
enum class TDestination {
  kText,
  kSkip,
  kAlternatives,  // only an \object's \result or an \upr's \ud is read
  kFontTable,
  kColorTable,
  kListTable,
  kListOverrideTable,
  kLevelText,  // a list level's \leveltext, inside the list table
  kNumbering,
  kNumberingBefore,  // the text before or after the number, inside {\*\pn...}
  kNumberingAfter,
};

struct TGroupState {
  TDestination destination = TDestination::kText;
  TDestination outer_destination = TDestination::kText;  // where an alternative's text goes
  TRtfCharState chars;
  TRtfParagraphState paragraph;
  int unicode_skip = 1;
};

// Indents may be negative (a hanging first line), so both ends are clamped; spacing uses 0 as its
// lower bound instead.
int ClampedLength(int twips) {
  return std::clamp(twips, -kMaxLengthTwips, kMaxLengthTwips);
}

// A switch such as \b is on without a parameter and off with \b0.
bool SwitchValue(const TRtfToken& token) {
  return !token.has_parameter || token.parameter != 0;
}

// The tables are filled as their groups are read, and every later run and paragraph resolves its
// font, colour and list numbers against them.
class TRtfReader {
 public:
  TRtfReader(std::string_view rtf, QTextDocument& document)
      : tokenizer_(rtf), builder_(document), stack_(1) {}

  void Read();

 private:
  TGroupState& State() { return stack_.back(); }
  // Bundles the default font and the three tables as they stand when called, so a style only sees
  // entries read earlier in the document.
  TRtfDocumentTables Tables() const { return {default_font_, fonts_, colors_, lists_}; }

  bool SkipsFallback(TRtfToken& token);
  void OnText(std::string_view bytes);
  void FlushBytes();
  void AppendText(const QString& text);
  int CurrentCodePage() const;

  void OnGroupOpen();
  void OnGroupClose();
  void OnControlSymbol(uint8_t symbol);
  void OnControlWord(const TRtfToken& token, bool starred);
  bool OnDestinationWord(TRtfKeyword keyword);
  void OnFontTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry);
  void OnColorTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry);
  void OnListTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry);
  void OnNumberingWord(const TRtfToken& token, const TRtfKeywordEntry* entry);
  void OnTextWord(const TRtfToken& token, const TRtfKeywordEntry* entry);
  void OnCharacterWord(const TRtfToken& token, TRtfKeyword keyword);
  void OnParagraphWord(const TRtfToken& token, TRtfKeyword keyword);
  void OnUnicode(int32_t value);

  TRtfTokenizer tokenizer_;
  TRtfDocumentBuilder builder_;
  std::vector<TGroupState> stack_;  // [0]: outside the document's group
  // Groups opened beyond kMaxDepth that have not closed yet; their closing braces are counted off
  // here instead of popping a kept state.
  size_t overflow_depth_ = 0;
  // Set when the document's group closes; ends the token loop in Read.
  bool finished_ = false;
  bool starred_ = false;  // a \* came just before
  int fallback_left_ = 0;
  // Undecoded text bytes, flushed before any other token is handled.
  std::string pending_bytes_;

  // The code page for text whose font gives none; changed by \ansi, \mac, \pc, \pca and \ansicpgN.
  int ansi_code_page_ = kCodePage1252;
  int default_font_ = 0;
  int default_tab_twips_ = 0;  // \deftabN; 0: not given
  TRtfFontTable fonts_;
  TRtfColorTable colors_;
  TRtfListTable lists_;
  TRtfDecoders decoders_;
};

// Text and \'hh bytes only accumulate; every other token flushes them first, so they decode with
// the font and destination in force before that token changes anything.
void TRtfReader::Read() {
  for (TRtfToken token = tokenizer_.Next(); token.kind != TRtfTokenKind::kEnd && !finished_;
       token = tokenizer_.Next()) {
    if (fallback_left_ > 0 && SkipsFallback(token)) continue;
    if (token.kind == TRtfTokenKind::kText) {
      OnText(token.text);
      continue;
    }
    if (token.kind == TRtfTokenKind::kHexByte) {
      OnText(std::string_view(reinterpret_cast<const char*>(&token.byte), 1));
      continue;
    }
    FlushBytes();
    // A \* marks only the very next non-text token: exchange clears the flag for every such token
    // and OnControlSymbol sets it again only for \* itself. In {\*\foo the brace clears it, \*
    // sets it and \foo sees it set.
    const bool starred = std::exchange(starred_, false);
    switch (token.kind) {
      case TRtfTokenKind::kGroupOpen:
        OnGroupOpen();
        break;
      case TRtfTokenKind::kGroupClose:
        OnGroupClose();
        break;
      case TRtfTokenKind::kControlSymbol:
        OnControlSymbol(token.byte);
        break;
      case TRtfTokenKind::kControlWord:
        OnControlWord(token, starred);
        break;
      default:  // the data of \bin belongs to pictures and objects, never to the text
        break;
    }
  }
  FlushBytes();
  // When the document's group has closed, the top of the stack is the state outside it; for a
  // truncated document it is the innermost group still open, and that state is what Finish
  // receives.
  builder_.Finish(ParagraphStyleOfState(State().paragraph, Tables()),
                  RunStyleOfState(State().chars, Tables()));
  builder_.SetDefaultTabStop(default_tab_twips_);
}

// After \uN the next \ucN characters are the fallback for readers that do
// not know Unicode: bytes, \'hh, control words and symbols count one each; a
// group brace ends the fallback. Returns whether the whole token is skipped.
bool TRtfReader::SkipsFallback(TRtfToken& token) {
  switch (token.kind) {
    case TRtfTokenKind::kGroupOpen:
    case TRtfTokenKind::kGroupClose:
      // The brace stops the fallback but is still handled, so the group opens or closes as usual.
      fallback_left_ = 0;
      return false;
    case TRtfTokenKind::kText: {
      const size_t skipped = std::min(token.text.size(), static_cast<size_t>(fallback_left_));
      token.text.remove_prefix(skipped);
      fallback_left_ -= static_cast<int>(skipped);
      return token.text.empty();
    }
    default:
      --fallback_left_;
      return true;
  }
}

void TRtfReader::OnText(std::string_view bytes) {
  // Only destinations that need decoded text buffer bytes; the colour table looks only for the ';'
  // that ends each entry, and bytes in every other destination (skipped groups, alternatives, list
  // tables, numbering words) are dropped.
  switch (State().destination) {
    case TDestination::kText:
    case TDestination::kFontTable:
    case TDestination::kNumberingBefore:
    case TDestination::kNumberingAfter:
      pending_bytes_.append(bytes);
      break;
    case TDestination::kColorTable:
      for (char c : bytes) {
        if (c == ';') colors_.EndEntry();
      }
      break;
    // Level text is not buffered: each byte goes in by its own call, so {\leveltext\'02\'00.;}
    // appends U+0002, U+0000, '.' and ';' one at a time.
    case TDestination::kLevelText:
      // Bytes below a blank stand for the levels' numbers (and the length
      // that comes first); the others are text in the document's code page.
      for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        lists_.AppendLevelText(byte < 0x20
                                   ? QString(QChar(byte))
                                   : decoders_.Decode(ansi_code_page_, QByteArrayView(&c, 1)));
      }
      break;
    default:
      break;
  }
}

// Bytes are gathered until something else comes, so that the two bytes of a
// double-byte character (\'hh\'hh) are decoded together.
void TRtfReader::FlushBytes() {
  if (pending_bytes_.empty()) return;
  // The code page is taken at flush time, before the token that caused the flush is handled, so a
  // \fN right after some bytes does not change how they decode.
  const QString text = decoders_.Decode(CurrentCodePage(), QByteArrayView(pending_bytes_));
  pending_bytes_.clear();
  AppendText(text);
}

// Text in the document that is hidden, and text in any destination not named here, is dropped.
void TRtfReader::AppendText(const QString& text) {
  const TGroupState& state = State();
  if (state.destination == TDestination::kText && !state.chars.hidden) {
    builder_.AppendText(text, RunStyleOfState(state.chars, Tables()));
  } else if (state.destination == TDestination::kFontTable) {
    fonts_.AppendName(text);
  } else if (state.destination == TDestination::kLevelText) {
    lists_.AppendLevelText(text);
  } else if (state.destination == TDestination::kNumberingBefore) {
    // Each piece is cut to kMaxNumberingText characters and added to the current group's numbering
    // state, which OnGroupClose copies up to the enclosing \pn group.
    State().paragraph.numbering.before += text.left(kMaxNumberingText);
  } else if (state.destination == TDestination::kNumberingAfter) {
    State().paragraph.numbering.after += text.left(kMaxNumberingText);
  }
}

// Example: with \ansicpg1251 and a current font whose entry gives no code page, the result is
// 1251. A negative chars.font (\fN is clamped at 0, so it was never set) falls back to the default
// font.
int TRtfReader::CurrentCodePage() const {
  const TGroupState& state = stack_.back();
  int code_page = 0;
  // While a font entry is read, its name decodes in that entry's own code page.
  if (state.destination == TDestination::kFontTable) {
    code_page = fonts_.CodePageOfEntry();
  } else if (const TRtfFont* font =
                 fonts_.Find(state.chars.font >= 0 ? state.chars.font : default_font_)) {
    code_page = font->CodePage();
  }
  return code_page > 0 ? code_page : ansi_code_page_;
}

void TRtfReader::OnGroupOpen() {
  // Past kMaxDepth nothing is pushed: "{{}}" opened at the limit raises overflow_depth_ to 2, and
  // both closes only lower it again, leaving the stack unchanged.
  if (stack_.size() >= kMaxDepth) {
    ++overflow_depth_;
    return;
  }
  stack_.push_back(stack_.back());
}

void TRtfReader::OnGroupClose() {
  if (overflow_depth_ > 0) {
    --overflow_depth_;
    return;
  }
  if (stack_.size() <= 1) return;  // a stray brace before the document
  // The closed state is moved out before popping because its destination decides what to finish,
  // while State() afterwards is the parent.
  const TGroupState closed = std::move(stack_.back());
  stack_.pop_back();
  switch (closed.destination) {
    // Every group whose destination was the font table ends an entry: each {\fN ...;} and the font
    // table's own group.
    case TDestination::kFontTable:
      fonts_.EndFont();
      break;
    case TDestination::kListOverrideTable:
      lists_.EndOverride();
      break;
    // Only a parent in the document text receives it, so a \pn group inside a skipped or table
    // group changes nothing.
    case TDestination::kNumbering:
      // The numbering group describes the paragraph it stands in.
      if (State().destination == TDestination::kText) {
        State().paragraph.numbering = closed.paragraph.numbering;
      }
      break;
    // Carries the text gathered before or after the number up into the \pn group, from which it
    // reaches the paragraph when that group closes.
    case TDestination::kNumberingBefore:
    case TDestination::kNumberingAfter:
      if (State().destination == TDestination::kNumbering) {
        State().paragraph.numbering.before = closed.paragraph.numbering.before;
        State().paragraph.numbering.after = closed.paragraph.numbering.after;
      }
      break;
    default:
      break;
  }
  // Only the close that returns to stack_[0] ends reading; nothing after it is read.
  if (stack_.size() == 1) finished_ = true;  // the document's group is closed
}

void TRtfReader::OnControlSymbol(uint8_t symbol) {
  // In a skipped group \* is ignored too, so nothing there marks the next word.
  if (State().destination == TDestination::kSkip) return;
  switch (symbol) {
    case '*':
      starred_ = true;
      break;
    case '~':
      AppendText(QString(QChar(0x00A0)));  // no-break space
      break;
    case '-':
      AppendText(QString(QChar(0x00AD)));  // optional hyphen
      break;
    case '_':
      AppendText(QString(QChar(0x2011)));  // no-break hyphen
      break;
    default:
      break;
  }
}

void TRtfReader::OnControlWord(const TRtfToken& token, bool starred) {
  TGroupState& state = State();
  const TRtfKeywordEntry* entry = FindKeyword(token.text);
  if (state.destination == TDestination::kSkip) return;
  if (state.destination == TDestination::kAlternatives) {
    if (entry != nullptr && entry->keyword == TRtfKeyword::kAlternativeResult) {
      state.destination = state.outer_destination;
    }
    return;
  }
  // A group marked \* that starts with a word not known as a destination is
  // one this reader need not understand.
  if (starred && (entry == nullptr || !IsDestination(entry->keyword))) {
    state.destination = TDestination::kSkip;
    return;
  }
  if (entry != nullptr && OnDestinationWord(entry->keyword)) return;
  if (entry != nullptr && entry->keyword == TRtfKeyword::kUnicode) {
    if (token.has_parameter) OnUnicode(token.parameter);
    return;
  }
  if (entry != nullptr && entry->keyword == TRtfKeyword::kUnicodeSkip) {
    state.unicode_skip = std::clamp(token.parameter, 0, kMaxUnicodeSkip);
    return;
  }
  switch (state.destination) {
    case TDestination::kFontTable:
      OnFontTableWord(token, entry);
      break;
    case TDestination::kColorTable:
      OnColorTableWord(token, entry);
      break;
    case TDestination::kListTable:
    case TDestination::kListOverrideTable:
      OnListTableWord(token, entry);
      break;
    case TDestination::kNumbering:
      OnNumberingWord(token, entry);
      break;
    case TDestination::kText:
      OnTextWord(token, entry);
      break;
    default:
      break;
  }
}

// Switches the group to the destination a word names; false for other words.
bool TRtfReader::OnDestinationWord(TRtfKeyword keyword) {
  TGroupState& state = State();
  switch (keyword) {
    case TRtfKeyword::kSkipDestination:
      state.destination = TDestination::kSkip;
      return true;
    case TRtfKeyword::kAlternativesDestination:
      // The outer destination is kept so a result group inside can send its text where the
      // container's own text would have gone.
      state.outer_destination = state.destination;
      state.destination = TDestination::kAlternatives;
      return true;
    case TRtfKeyword::kAlternativeResult:
      return true;  // outside its container it changes nothing
    case TRtfKeyword::kFontTable:
      state.destination = TDestination::kFontTable;
      return true;
    case TRtfKeyword::kColorTable:
      state.destination = TDestination::kColorTable;
      return true;
    case TRtfKeyword::kListTable:
      state.destination = TDestination::kListTable;
      return true;
    case TRtfKeyword::kListOverrideTable:
      state.destination = TDestination::kListOverrideTable;
      return true;
    // The text-before and text-after words are read only inside a \pn group; anywhere else their
    // group is skipped.
    case TRtfKeyword::kNumberingBefore:
    case TRtfKeyword::kNumberingAfter:
      if (state.destination != TDestination::kNumbering) {
        state.destination = TDestination::kSkip;
      } else {
        state.destination = keyword == TRtfKeyword::kNumberingBefore
                                ? TDestination::kNumberingBefore
                                : TDestination::kNumberingAfter;
      }
      return true;
    // Level text is read only inside the list table; anywhere else its group is skipped.
    case TRtfKeyword::kLevelText:
      state.destination = state.destination == TDestination::kListTable ? TDestination::kLevelText
                                                                        : TDestination::kSkip;
      return true;
    // Each \pn group starts from a clean numbering state; own marks it as given for this
    // paragraph, so its start number applies only until the next \par clears own.
    case TRtfKeyword::kNumbering:
      state.destination = TDestination::kNumbering;
      state.paragraph.numbering = TRtfNumberingState{};
      state.paragraph.numbering.active = true;
      state.paragraph.numbering.own = true;
      return true;
    default:
      return false;
  }
}

void TRtfReader::OnFontTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry) {
  // Family words are matched by their text before the keyword table; then \fN opens an entry and
  // the charset and code page words set it, and all other words are dropped.
  TRtfFontFamily family;
  if (FontFamilyOfWord(token.text, family)) {
    fonts_.SetFamily(family);
    return;
  }
  if (entry == nullptr) return;
  switch (entry->keyword) {
    case TRtfKeyword::kFont:
      fonts_.BeginFont(token.parameter);
      break;
    case TRtfKeyword::kFontCharset:
      fonts_.SetCharset(token.parameter);
      break;
    case TRtfKeyword::kFontCodePage:
      fonts_.SetCodePage(token.parameter);
      break;
    default:
      break;
  }
}

void TRtfReader::OnColorTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry) {
  // Each component goes to the entry being read; the ';' seen in OnText ends that entry.
  if (entry == nullptr) return;
  switch (entry->keyword) {
    case TRtfKeyword::kRed:
      colors_.SetComponent(TRtfColorTable::TComponent::kRed, token.parameter);
      break;
    case TRtfKeyword::kGreen:
      colors_.SetComponent(TRtfColorTable::TComponent::kGreen, token.parameter);
      break;
    case TRtfKeyword::kBlue:
      colors_.SetComponent(TRtfColorTable::TComponent::kBlue, token.parameter);
      break;
    default:
      break;
  }
}

void TRtfReader::OnListTableWord(const TRtfToken& token, const TRtfKeywordEntry* entry) {
  if (entry == nullptr) return;
  // The same list id word means the list's own id in the list table but the list an override
  // refers to in the override table; \lsN counts only in the override table.
  const bool in_overrides = State().destination == TDestination::kListOverrideTable;
  switch (entry->keyword) {
    case TRtfKeyword::kList:
      lists_.BeginList();
      break;
    case TRtfKeyword::kListLevel:
      lists_.BeginLevel();
      break;
    case TRtfKeyword::kLevelNumbering:
      lists_.SetLevelNumbering(token.parameter);
      break;
    case TRtfKeyword::kLevelStart:
      lists_.SetLevelStart(std::clamp(token.parameter, 0, kMaxListStart));
      break;
    case TRtfKeyword::kListId:
      if (in_overrides) {
        lists_.SetOverrideListId(token.parameter);
      } else {
        lists_.SetListId(token.parameter);
      }
      break;
    case TRtfKeyword::kListOverride:
      lists_.BeginOverride();
      break;
    case TRtfKeyword::kListNumber:
      if (in_overrides) lists_.SetOverrideNumber(token.parameter);
      break;
    default:
      break;
  }
}

void TRtfReader::OnNumberingWord(const TRtfToken& token, const TRtfKeywordEntry* entry) {
  // The \pn style words are matched by their text first: a bullet kind sets only the bullet flag,
  // and any other kind becomes the number style.
  TRtfNumberingState& numbering = State().paragraph.numbering;
  QTextListFormat::Style style;
  if (ListStyleOfPnWord(token.text, style)) {
    if (IsBulletStyle(style)) {
      numbering.bullet = true;
    } else {
      numbering.numbering = style;
    }
    return;
  }
  if (entry == nullptr) return;
  switch (entry->keyword) {
    case TRtfKeyword::kNumberingBody:
      numbering.body = true;
      break;
    case TRtfKeyword::kNumberingContinue:
      numbering.continuation = true;
      break;
    case TRtfKeyword::kNumberingLevel:
      // Up to kMaxListLevel here, while \ilvl stops one lower because it counts from 0 and is
      // raised by one later.
      numbering.level = std::clamp(token.parameter, 0, kMaxListLevel);
      break;
    case TRtfKeyword::kNumberingStart:
      numbering.start = std::clamp(token.parameter, 0, kMaxListStart);
      break;
    default:
      break;
  }
}

void TRtfReader::OnTextWord(const TRtfToken& token, const TRtfKeywordEntry* entry) {
  // Alignment words are matched by their text before the keyword table.
  Qt::Alignment alignment;
  if (AlignmentOfWord(token.text, alignment)) {
    State().paragraph.style.alignment = alignment;
    return;
  }
  if (entry == nullptr) return;
  switch (entry->keyword) {
    case TRtfKeyword::kAnsi:
      ansi_code_page_ = kCodePage1252;
      break;
    case TRtfKeyword::kMac:
      ansi_code_page_ = 10000;
      break;
    case TRtfKeyword::kPc:
      ansi_code_page_ = 437;
      break;
    case TRtfKeyword::kPca:
      ansi_code_page_ = 850;
      break;
    case TRtfKeyword::kAnsiCodePage:
      // Zero or negative values leave the code page as it was; the same holds for \deftab below.
      if (token.parameter > 0) ansi_code_page_ = token.parameter;
      break;
    case TRtfKeyword::kDefaultFont:
      default_font_ = token.parameter;
      break;
    case TRtfKeyword::kDefaultTab:
      if (token.parameter > 0) default_tab_twips_ = std::min(token.parameter, kMaxLengthTwips);
      break;
    case TRtfKeyword::kParagraph:
      // The paragraph ends with the state in force at \par, so formatting given after it applies
      // to the next one; own is cleared so this paragraph's \pnstart does not number the next.
      builder_.EndParagraph(ParagraphStyleOfState(State().paragraph, Tables()),
                            RunStyleOfState(State().chars, Tables()));
      State().paragraph.numbering.own = false;
      break;
    case TRtfKeyword::kCharacter:
      // A word that stands for one character appends the character its table entry holds, routed
      // like decoded text.
      AppendText(QString(QChar(entry->character)));
      break;
    default:
      // Each handler ignores keywords it does not know, so one word is tried as both a character
      // and a paragraph word.
      OnCharacterWord(token, entry->keyword);
      OnParagraphWord(token, entry->keyword);
      break;
  }
}

void TRtfReader::OnCharacterWord(const TRtfToken& token, TRtfKeyword keyword) {
  TRtfCharState& chars = State().chars;
  switch (keyword) {
    case TRtfKeyword::kPlain:
      // \plain resets all character state, the font and the hidden flag included.
      chars = TRtfCharState{};
      break;
    case TRtfKeyword::kFont:
      chars.font = std::max(0, token.parameter);
      break;
    case TRtfKeyword::kFontSize:
      // Example: \fs24 gives 24 half points (12 points), \fs1 is raised to 2 and \fs9999 lowered
      // to 3276.
      chars.style.half_points = token.has_parameter
                                    ? std::clamp(token.parameter, kMinHalfPoints, kMaxHalfPoints)
                                    : kRtfDefaultHalfPoints;
      break;
    case TRtfKeyword::kBold:
      chars.style.bold = SwitchValue(token);
      break;
    case TRtfKeyword::kItalic:
      chars.style.italic = SwitchValue(token);
      break;
    case TRtfKeyword::kUnderline:
      chars.style.underline = SwitchValue(token);
      break;
    case TRtfKeyword::kUnderlineNone:
      chars.style.underline = false;
      break;
    case TRtfKeyword::kStrike:
      chars.style.strike = SwitchValue(token);
      break;
    case TRtfKeyword::kHidden:
      chars.hidden = SwitchValue(token);
      break;
    case TRtfKeyword::kColor:
      chars.color = token.parameter;
      break;
    case TRtfKeyword::kHighlight:
      chars.highlight = token.parameter;
      break;
    case TRtfKeyword::kSuperscript:
      chars.style.vertical = TRtfVerticalPosition::kSuperscript;
      break;
    case TRtfKeyword::kSubscript:
      chars.style.vertical = TRtfVerticalPosition::kSubscript;
      break;
    case TRtfKeyword::kNoSuperSub:
      chars.style.vertical = TRtfVerticalPosition::kBaseline;
      break;
    // Word processors write their super- and subscripts as text raised or
    // lowered; the distance is not kept.
    case TRtfKeyword::kRaise:
      chars.style.vertical =
          SwitchValue(token) ? TRtfVerticalPosition::kSuperscript : TRtfVerticalPosition::kBaseline;
      break;
    case TRtfKeyword::kLower:
      chars.style.vertical =
          SwitchValue(token) ? TRtfVerticalPosition::kSubscript : TRtfVerticalPosition::kBaseline;
      break;
    default:
      break;
  }
}

void TRtfReader::OnParagraphWord(const TRtfToken& token, TRtfKeyword keyword) {
  TRtfParagraphState& paragraph = State().paragraph;
  switch (keyword) {
    case TRtfKeyword::kParagraphDefault:
      // \pard resets indents, spacing, alignment, tab stops and list membership, both \ls and \pn.
      paragraph = TRtfParagraphState{};
      break;
    case TRtfKeyword::kLeftIndent:
      paragraph.style.left_twips = ClampedLength(token.parameter);
      break;
    case TRtfKeyword::kRightIndent:
      paragraph.style.right_twips = ClampedLength(token.parameter);
      break;
    case TRtfKeyword::kFirstLineIndent:
      paragraph.style.first_line_twips = ClampedLength(token.parameter);
      break;
    case TRtfKeyword::kSpaceBefore:
      paragraph.style.before_twips = std::clamp(token.parameter, 0, kMaxLengthTwips);
      break;
    case TRtfKeyword::kSpaceAfter:
      paragraph.style.after_twips = std::clamp(token.parameter, 0, kMaxLengthTwips);
      break;
    // A kind word only sets the kind of the next \txN, which consumes it: \tqr\tx4320\tx720 gives
    // a right tab at 4320 twips (3 inches) and a left one at 720.
    case TRtfKeyword::kTabRight:
      paragraph.next_tab = QTextOption::RightTab;
      break;
    case TRtfKeyword::kTabCentre:
      paragraph.next_tab = QTextOption::CenterTab;
      break;
    case TRtfKeyword::kTabDecimal:
      paragraph.next_tab = QTextOption::DelimiterTab;
      break;
    case TRtfKeyword::kTabPosition:
      if (paragraph.style.tab_stops.size() < kMaxTabStops) {
        paragraph.style.tab_stops.push_back(
            {paragraph.next_tab, std::clamp(token.parameter, 0, kMaxLengthTwips)});
      }
      // The kind is reset even when the stop is dropped at kMaxTabStops, so it never carries to a
      // later stop.
      paragraph.next_tab = QTextOption::LeftTab;
      break;
    case TRtfKeyword::kListNumber:
      paragraph.list_number = token.parameter;
      break;
    case TRtfKeyword::kListLevelNumber:
      // \ilvl counts from 0; ParagraphStyleOfState adds one.
      paragraph.list_level = std::clamp(token.parameter, 0, kMaxListLevel - 1);
      break;
    default:
      break;
  }
}

// \uN gives a UTF-16 code unit as a signed 16-bit number: code units above
// 32767 are written negative. A surrogate pair comes as two \u in a row.
void TRtfReader::OnUnicode(int32_t value) {
  if (value < 0) value += 0x10000;
  const char16_t code_unit = value >= 0 && value <= 0xFFFF ? static_cast<char16_t>(value) : 0xFFFD;
  AppendText(QString(QChar(code_unit)));
  fallback_left_ = State().unicode_skip;
}

QString PlainText(const QByteArray& bytes) {
  // Any invalid UTF-8 sequence makes the whole input decode as Windows-1252 instead. Line ends
  // become LF: "a\r\nb\rc" gives "a\nb\nc".
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = TRtfDecoders().Decode(kCodePage1252, bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

bool LooksLikeRtf(const QByteArray& text) {
  const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
  // Spaces, tabs, CR and LF may precede the header; empty or all-blank input is not RTF. The check
  // is a plain prefix, so "{\rtf1" matches, as does any other continuation.
  const size_t start = view.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && view.substr(start).starts_with(kRtfHeader);
}

void ReadRtf(const QByteArray& rtf, QTextDocument& document) {
  if (!LooksLikeRtf(rtf)) {
    // Each line goes through CleanText on its own and the lines are joined with LF again.
    QStringList lines = PlainText(rtf).split(QLatin1Char('\n'));
    for (QString& line : lines)
      line = CleanText(line);
    document.setPlainText(lines.join(QLatin1Char('\n')));
    return;
  }
  std::string_view view(rtf.constData(), static_cast<size_t>(rtf.size()));
  // find cannot fail here: LooksLikeRtf saw the header right after the leading blanks, and blanks
  // cannot contain it, so only those blanks are dropped.
  view.remove_prefix(view.find(kRtfHeader));
  TRtfReader(view, document).Read();
}

}  // namespace ombrel
