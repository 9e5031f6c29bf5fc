// What reading does to the document besides its content, and which texts
// are taken for RTF.
#include "rich_text/rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

namespace ombrel {
namespace {

TEST(RtfReader, LeavesNothingToUndoAndKeepsTheDefaultFont) {
  QTextDocument document;
  const QFont default_font(QStringLiteral("Arial"), 10);
  document.setDefaultFont(default_font);
  QTextCursor(&document).insertText(QStringLiteral("typed before"));
  ASSERT_TRUE(document.isUndoAvailable());

  ReadRtf(QByteArrayLiteral("{\\rtf1 loaded\\par more\\par}"), document);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("loaded\nmore"));
  EXPECT_FALSE(document.isUndoAvailable());
  EXPECT_TRUE(document.isUndoRedoEnabled());
  EXPECT_EQ(document.defaultFont(), default_font);

  // Editing afterwards can be undone as usual.
  QTextCursor(&document).insertText(QStringLiteral("x"));
  EXPECT_TRUE(document.isUndoAvailable());
}

TEST(RtfReader, TellsRtfFromOtherText) {
  EXPECT_TRUE(LooksLikeRtf(QByteArrayLiteral("{\\rtf1\\ansi x}")));
  EXPECT_TRUE(LooksLikeRtf(QByteArrayLiteral(" \r\n\t{\\rtf")));
  EXPECT_FALSE(LooksLikeRtf(QByteArrayLiteral("{\\rt")));
  EXPECT_FALSE(LooksLikeRtf(QByteArrayLiteral("{\\RTF1 x}")));
  EXPECT_FALSE(LooksLikeRtf(QByteArrayLiteral("plain {\\rtf1}")));
  EXPECT_FALSE(LooksLikeRtf(QByteArray()));
}

}  // namespace
}  // namespace ombrel
