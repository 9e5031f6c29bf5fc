// A formatted description read from RTF is drawn the way it is formatted:
// the picture (saved in the build folder as rtf_render.png, to be looked at)
// has the red text in red, the centred and right-aligned paragraphs where
// they belong and the bullets in front of their paragraphs.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>

#include "rich_text/rtf_reader.h"

namespace ombrel {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 420;

const QByteArray kDescription = QByteArrayLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fprq2\\fcharset0 Times New Roman;}"
    "{\\f3\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red220\\green0\\blue0;\\red0\\green90\\blue200;}\r\n"
    "\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs40 A centred title\\par\r\n"
    "\\pard\\b0\\fs20 Plain Arial text, \\b bold\\b0 , \\i italic\\i0 , \\ul underlined\\ulnone "
    " and \\cf1 red words in the middle\\cf0 .\\par\r\n"
    "\\pard\\f2\\fs28\\i Times New Roman, 14 points, italic \\'e9\\'e8 \\u8364?\\i0\\par\r\n"
    "\\pard\\f3\\fs20 Courier New:\\tab a tab\\line and a line break\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
    "\\fi-360\\li720\\f0\\fs20 First bullet\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}Second bullet in \\cf2 blue\\cf0\\par\r\n"
    "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
    "\\fi-360\\li720 Numbered item\\par\r\n"
    "\\pard\\qr\\fs24 Right aligned\\par\r\n}\r\n");

bool IsInk(QRgb pixel) {
  return qGray(pixel) < 160;
}

bool IsRed(QRgb pixel) {
  return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

class RtfRender : public testing::Test {
 protected:
  void SetUp() override {
    document_.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(kDescription, document_);
    document_.setTextWidth(kWidth);
    image_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    image_.fill(Qt::white);
    QPainter painter(&image_);
    document_.drawContents(&painter, QRectF(0, 0, kWidth, kHeight));
    painter.end();
    image_.save(QStringLiteral(RTF_RENDER_PATH));
  }

  QTextBlock BlockWith(const QString& text) const {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      if (block.text().contains(text)) return block;
    }
    return {};
  }

  QRect AreaOf(const QTextBlock& block) const {
    return document_.documentLayout()->blockBoundingRect(block).toAlignedRect();
  }

  // The pixels of `area` that pass `test`, as a bounding box (empty if none).
  QRect InkIn(const QRect& area, bool (*test)(QRgb)) const {
    QRect ink;
    const QRect clipped = area.intersected(image_.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
      for (int x = clipped.left(); x <= clipped.right(); ++x) {
        if (test(image_.pixel(x, y))) ink |= QRect(x, y, 1, 1);
      }
    }
    return ink;
  }

  QTextDocument document_;
  QImage image_;
};

TEST_F(RtfRender, DrawsTheFormatting) {
  const QTextBlock title = BlockWith(QStringLiteral("A centred title"));
  ASSERT_TRUE(title.isValid());
  const QRect title_ink =
      InkIn(QRect(0, AreaOf(title).top(), kWidth, AreaOf(title).height()), IsInk);
  ASSERT_FALSE(title_ink.isEmpty());
  EXPECT_NEAR(title_ink.center().x(), kWidth / 2, 10);
  EXPECT_GT(title_ink.height(), 15);  // 20 points

  const QTextBlock plain = BlockWith(QStringLiteral("red words"));
  const QRect red_ink = InkIn(AreaOf(plain), IsRed);
  EXPECT_GT(red_ink.width(), 40);
  EXPECT_TRUE(InkIn(AreaOf(title), IsRed).isEmpty());

  const QTextBlock right = BlockWith(QStringLiteral("Right aligned"));
  const QRect right_ink =
      InkIn(QRect(0, AreaOf(right).top(), kWidth, AreaOf(right).height()), IsInk);
  ASSERT_FALSE(right_ink.isEmpty());
  EXPECT_GT(right_ink.left(), kWidth / 2);
  EXPECT_GT(right_ink.right(), kWidth - 20);

  // The bullet stands left of where the paragraph's text starts.
  const QTextBlock bullet = BlockWith(QStringLiteral("First bullet"));
  const QRect bullet_area = AreaOf(bullet);
  const int text_start = bullet_area.left() + qRound(bullet.layout()->lineAt(0).x());
  EXPECT_FALSE(
      InkIn(QRect(0, bullet_area.top(), text_start - 2, bullet_area.height()), IsInk).isEmpty());
  EXPECT_TRUE(InkIn(QRect(0, AreaOf(plain).top(), 3, AreaOf(plain).height()), IsInk).isEmpty());
}

// The toolkit numbers every list from one. A list that starts elsewhere is
// left without a mark by the toolkit's drawing, so that no wrong "1." shows
// where the text areas and printouts draw the right number.
TEST(RtfRenderLists, TheToolkitDrawsNoNumberForAListThatStartsElsewhere) {
  for (const int start : {1, 5}) {
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(QByteArray::fromStdString(
                "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat" +
                std::to_string(start) +
                "{\\leveltext\\'02\\'00.;}}\\listid1}}{\\*\\listoverridetable{\\listoverride"
                "\\listid1\\ls1}}\\pard\\ls1\\ilvl0 item\\par}"),
            document);
    QImage image(kWidth, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    const QTextBlock item = document.firstBlock();
    ASSERT_NE(item.textList(), nullptr);
    const int text_start = qRound(item.layout()->position().x() + item.layout()->lineAt(0).x());
    bool marked = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < text_start - 1; ++x)
        marked = marked || IsInk(image.pixel(x, y));
    }
    EXPECT_EQ(marked, start == 1) << "from " << start;
  }
}

}  // namespace
}  // namespace ombrel
