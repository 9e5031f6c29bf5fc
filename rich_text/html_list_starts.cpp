#include "rich_text/html_list_starts.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "rich_text/list_numbering.h"

namespace ombrel {
namespace {

const QRegularExpression& CommentPattern() {
  static const QRegularExpression pattern(QStringLiteral("<!--.*?-->"),
                                          QRegularExpression::DotMatchesEverythingOption);
  return pattern;
}

const QRegularExpression& ListTagPattern() {
  static const QRegularExpression pattern(QStringLiteral(R"(<\s*(ol|ul)\b([^>]*)>)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

const QRegularExpression& StartPattern() {
  static const QRegularExpression pattern(QStringLiteral(R"(\bstart\s*=\s*["']?\s*(-?\d{1,10}))"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// For each list element in the order it opens, the start its attributes
// name; nothing for a <ul>, or an <ol> that names none.
std::vector<std::optional<int>> ListElementStarts(const QString& html) {
  QString text = html;
  text.remove(CommentPattern());
  std::vector<std::optional<int>> starts;
  for (auto tags = ListTagPattern().globalMatch(text); tags.hasNext();) {
    const QRegularExpressionMatch tag = tags.next();
    std::optional<int> start;
    if (tag.captured(1).compare(QStringLiteral("ol"), Qt::CaseInsensitive) == 0) {
      const QRegularExpressionMatch named = StartPattern().match(tag.captured(2));
      bool number = false;
      const qlonglong value = named.hasMatch() ? named.captured(1).toLongLong(&number) : 0;
      if (number) start = static_cast<int>(std::clamp<qlonglong>(value, 0, kMaxListStart));
    }
    starts.push_back(start);
  }
  return starts;
}

// The document's lists in the order their first items come, which is the
// order the toolkit opens their elements in, reading HTML and writing it.
std::vector<QTextList*> ListsInOrder(const QTextDocument& document) {
  std::vector<QTextList*> lists;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextList* list = block.textList();
    if (list != nullptr && list->item(0) == block) lists.push_back(list);
  }
  return lists;
}

}  // namespace

bool HtmlNamesListStarts(const QString& html) {
  for (const std::optional<int>& start : ListElementStarts(html)) {
    if (start.has_value()) return true;
  }
  return false;
}

void ApplyHtmlListStarts(const QString& html, QTextDocument& document) {
  const std::vector<std::optional<int>> starts = ListElementStarts(html);
  const std::vector<QTextList*> lists = ListsInOrder(document);
  if (lists.size() != starts.size()) return;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (starts[i].has_value()) lists[i]->setFormat(NumberedFrom(lists[i]->format(), *starts[i]));
  }
}

bool HasListStarts(const QTextDocument& document) {
  for (const QTextList* list : ListsInOrder(document)) {
    if (HasOwnNumbering(list->format())) return true;
  }
  return false;
}

QString HtmlWithListStarts(const QTextDocument& document) {
  // The lists from elsewhere become the toolkit's lists of their kind,
  // which it writes as <ol>; their starts go into those elements after.
  const std::unique_ptr<QTextDocument> copy(document.clone());
  std::vector<int> starts;
  for (QTextList* list : ListsInOrder(*copy)) {
    starts.push_back(ListStartOf(list->format()));
    if (HasOwnNumbering(list->format())) list->setFormat(NumberedFrom(list->format(), 1));
  }
  QString html = copy->toHtml();
  std::vector<QRegularExpressionMatch> tags;
  for (auto found = ListTagPattern().globalMatch(html); found.hasNext();)
    tags.push_back(found.next());
  if (tags.size() != starts.size()) return html;
  // From the last, so that the positions before stay where they were.
  for (size_t i = tags.size(); i-- > 0;) {
    if (starts[i] == 1) continue;
    html.insert(tags[i].capturedEnd(1), QStringLiteral(" start=\"%1\"").arg(starts[i]));
  }
  return html;
}

}  // namespace ombrel
