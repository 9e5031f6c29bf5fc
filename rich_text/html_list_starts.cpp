#include "rich_text/html_list_starts.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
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

}  // namespace

bool HtmlNamesListStarts(const QString& html) {
  for (const std::optional<int>& start : ListElementStarts(html)) {
    if (start.has_value()) return true;
  }
  return false;
}

void ApplyHtmlListStarts(const QString& html, QTextDocument& document) {
  const std::vector<std::optional<int>> starts = ListElementStarts(html);
  std::vector<QTextList*> lists;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextList* list = block.textList();
    if (list != nullptr && list->item(0) == block) lists.push_back(list);
  }
  if (lists.size() != starts.size()) return;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (starts[i].has_value()) lists[i]->setFormat(NumberedFrom(lists[i]->format(), *starts[i]));
  }
}

}  // namespace ombrel
