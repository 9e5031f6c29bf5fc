/*
 * Builds and runs the record editor: a formatting toolbar above a rich-text box bound to the
 * description field, beside a panel of boxes bound to the other fields. Toolbar actions format the
 * text through the selection and paragraph helpers, then setbuttons reads the attributes back so
 * the buttons match the text. FormShow clears the two decision flags and places the caret each
 * time the window opens. OK and Cancel set those flags and end the dialog. FormCloseQuery then
 * posts or cancels the table's record buffer according to the flags and the dialog's result, then
 * refreshes the table.
 */
#include "records/edit_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "data_controls/db_date_edit.h"
#include "data_controls/db_edit.h"
#include "data_controls/db_rich_edit.h"
#include "engine/dataset/data_source.h"
#include "engine/table/cairn_table.h"
#include "rich_text/rich_text_selection.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"
#include "ui/program_look.h"

namespace ombrel {
namespace {

// The size choices. setbuttons selects the entry whose integer value equals the selection's size,
// so a size that is not listed, such as 13, leaves the box as it was.
const char* const kSizes[] = {"7",  "8",  "9",  "10", "11", "12", "14", "16", "18",
                              "20", "22", "24", "26", "28", "36", "48", "72"};

// A 25 by 25 checkable button. setChecked does not emit clicked, so setbuttons can move it without
// applying formatting again.
QToolButton* Toggle(const QString& caption, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setCheckable(true);
  button->setFixedSize(25, 25);
  return button;
}

// The pictures of the alignment and bullet buttons: lines of text.
QIcon LinesPicture(Qt::Alignment alignment, bool bullets) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 1));
  // Four lines at y 3, 6, 9 and 12, alternately 12 and 8 pixels long. Right alignment ends each at
  // x 14; centring puts its middle at x 8, so an 8-pixel line starts at 4.
  for (int i = 0; i < 4; ++i) {
    int y = 3 + i * 3;
    int length = i % 2 == 0 ? 12 : 8;
    int x = alignment == Qt::AlignRight     ? 14 - length
            : alignment == Qt::AlignHCenter ? 8 - length / 2
                                            : 2;
    // With bullets, each line gets a 2-pixel square at x 2 and is drawn from x 6 with length 8,
    // whatever the alignment.
    if (bullets) {
      painter.fillRect(2, y - 1, 2, 2, Qt::black);
      x = 6;
      length = 8;
    }
    painter.drawLine(x, y, x + length, y);
  }
  return QIcon(pixmap);
}

QIcon ColourPicture() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QColor colours[] = {Qt::red, QColor(0, 160, 0), Qt::blue, QColor(230, 200, 0)};
  // Four 7-pixel squares in a two-by-two grid with one pixel between them; for example, i = 3
  // lands at (8, 8).
  for (int i = 0; i < 4; ++i)
    painter.fillRect((i % 2) * 8, (i / 2) * 8, 7, 7, colours[i]);
  return QIcon(pixmap);
}

}  // namespace

Teditform::Teditform(cairn::TCairnTable& table, cairn::TDataSource& source, QWidget* parent)
    : TForm(parent), table_(table), source_(source) {
  setObjectName(QStringLiteral("editform"));
  setWindowTitle(QStringLiteral("Add/Edit Idea"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(603, 451);
  SetHelpContext(13000);
  ApplyProgramLook(*this);

  auto* bar = new QWidget(this);
  bar->setFixedHeight(41);
  CreateToolbar(bar);
  richedit1_ = new TDBRichEdit(this);
  richedit1_->setObjectName(QStringLiteral("richedit1"));
  // Tab is typed into the description instead of moving focus.
  richedit1_->setTabChangesFocus(false);
  richedit1_->SetDataSource(&source_);
  richedit1_->SetDataField(QStringLiteral("description"));
  // Key presses reach the editor itself but mouse presses reach its viewport, so eventFilter needs
  // both.
  richedit1_->installEventFilter(this);
  richedit1_->viewport()->installEventFilter(this);

  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(richedit1_, 1);
  // The panel creates the field boxes, which setTabOrder below needs, so it must be built first.
  body->addWidget(CreateFieldPanel());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(body, 1);

  // Tab order: the boxes of the panel, then the text.
  setTabOrder(dbedit1_, dbedit2_);
  setTabOrder(dbedit2_, dbedit3_);
  setTabOrder(dbedit3_, dbdateedit1_);
  setTabOrder(dbdateedit1_, dbdateedit2_);
  setTabOrder(dbdateedit2_, richedit1_);
}

Teditform::~Teditform() = default;

void Teditform::CreateToolbar(QWidget* bar) {
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(3);
  fontlistcb_ = new QComboBox(bar);
  fontlistcb_->setObjectName(QStringLiteral("fontlistcb"));
  fontlistcb_->setEditable(false);
  fontlistcb_->setFixedWidth(145);
  fontsizecb_ = new QComboBox(bar);
  fontsizecb_->setObjectName(QStringLiteral("fontsizecb"));
  fontsizecb_->setEditable(false);
  fontsizecb_->setFixedWidth(65);
  for (const char* size : kSizes)
    fontsizecb_->addItem(QString::fromLatin1(size));
  boldbtn_ = Toggle(QStringLiteral("B"), bar);
  QFont bold = boldbtn_->font();
  bold.setBold(true);
  boldbtn_->setFont(bold);
  italicsbtn_ = Toggle(QStringLiteral("I"), bar);
  QFont italic = italicsbtn_->font();
  italic.setItalic(true);
  italicsbtn_->setFont(italic);
  underlinebtn_ = Toggle(QStringLiteral("U"), bar);
  QFont underline = underlinebtn_->font();
  underline.setUnderline(true);
  underlinebtn_->setFont(underline);
  colorbtn_ = new QToolButton(bar);
  colorbtn_->setIcon(ColourPicture());
  colorbtn_->setFixedSize(25, 25);
  leftalign_ = Toggle(QString(), bar);
  leftalign_->setIcon(LinesPicture(Qt::AlignLeft, false));
  centeralign_ = Toggle(QString(), bar);
  centeralign_->setIcon(LinesPicture(Qt::AlignHCenter, false));
  rightalign_ = Toggle(QString(), bar);
  rightalign_->setIcon(LinesPicture(Qt::AlignRight, false));
  // One of the three is always down: an exclusive group cannot be raised
  // by clicking its down button again.
  alignment_ = new QButtonGroup(bar);
  alignment_->setExclusive(true);
  alignment_->addButton(leftalign_);
  alignment_->addButton(centeralign_);
  alignment_->addButton(rightalign_);
  // Left starts down so that the exclusive group has a checked button from the start.
  leftalign_->setChecked(true);
  bulletsbutton_ = Toggle(QString(), bar);
  bulletsbutton_->setIcon(LinesPicture(Qt::AlignLeft, true));

  layout->addWidget(fontlistcb_);
  layout->addWidget(fontsizecb_);
  layout->addSpacing(6);
  for (QToolButton* button : {boldbtn_, italicsbtn_, underlinebtn_, colorbtn_})
    layout->addWidget(button);
  layout->addSpacing(6);
  for (QToolButton* button : {leftalign_, centeralign_, rightalign_})
    layout->addWidget(button);
  layout->addSpacing(6);
  layout->addWidget(bulletsbutton_);
  layout->addStretch();

  // clicked fires after the button has toggled, so StyleClick reads the new checked state.
  for (QToolButton* button : {boldbtn_, italicsbtn_, underlinebtn_}) {
    connect(button, &QToolButton::clicked, this,
            [this, button] { RunCommand([this, button] { StyleClick(button); }); });
  }
  connect(colorbtn_, &QToolButton::clicked, this,
          [this] { RunCommand([this] { colorbtnClick(); }); });
  connect(leftalign_, &QToolButton::clicked, this,
          [this] { RunCommand([this] { AlignClick(Qt::AlignLeft); }); });
  connect(centeralign_, &QToolButton::clicked, this,
          [this] { RunCommand([this] { AlignClick(Qt::AlignHCenter); }); });
  connect(rightalign_, &QToolButton::clicked, this,
          [this] { RunCommand([this] { AlignClick(Qt::AlignRight); }); });
  connect(bulletsbutton_, &QToolButton::clicked, this,
          [this] { RunCommand([this] { bulletsbuttonClick(); }); });
  // activated fires only on a user's choice, not on setCurrentIndex, so setbuttons and FormShow
  // can move the combos without applying a font.
  connect(fontlistcb_, &QComboBox::activated, this,
          [this] { RunCommand([this] { fontlistcbChange(); }); });
  connect(fontsizecb_, &QComboBox::activated, this,
          [this] { RunCommand([this] { fontsizecbChange(); }); });
}

QWidget* Teditform::CreateFieldPanel() {
  auto* panel = new QWidget(this);
  panel->setFixedWidth(185);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 4, 8, 8);
  layout->setSpacing(2);
  // A generic lambda: it serves TDBEdit and TDBDateEdit alike and returns the box with its own
  // type, so the assignments below need no cast.
  auto field = [&](const char* caption, const char* name, const char* field_name, auto* box) {
    layout->addWidget(new QLabel(QString::fromLatin1(caption), panel));
    box->setObjectName(QString::fromLatin1(name));
    box->SetDataSource(&source_);
    box->SetDataField(QString::fromLatin1(field_name));
    layout->addWidget(box);
    layout->addSpacing(4);
    return box;
  };
  dbedit1_ = field("Title", "DBEdit1", "Title", new TDBEdit(panel));
  dbedit2_ = field("Priority", "DBEdit2", "Priority", new TDBEdit(panel));
  dbedit3_ = field("User", "DBEdit3", "User", new TDBEdit(panel));
  dbdateedit1_ = field("Date", "DBDateEdit1", "Date", new TDBDateEdit(panel));
  dbdateedit2_ = field("Remind date", "DBDateEdit2", "Remind date", new TDBDateEdit(panel));
  layout->addStretch();
  bitbtn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                             panel);
  // OK is the default button. Cancel never takes the default role, even when it has focus.
  bitbtn1_->setDefault(true);
  bitbtn2_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                             QStringLiteral("Cancel"), panel);
  bitbtn2_->setAutoDefault(false);
  layout->addWidget(bitbtn1_);
  layout->addWidget(bitbtn2_);
  connect(bitbtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(bitbtn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  SetCancelButton(bitbtn2_);
  return panel;
}

void Teditform::FormShow() {
  // Each show starts with no result and neither flag set, so the close question is asked again
  // unless OK or Cancel is pressed.
  setResult(0);
  oktosave_ = false;
  cancelpressed_ = false;
  QString shown = fontlistcb_->currentText();
  // The font list is rebuilt from the screen fonts at each show, and the name shown before is
  // looked up again. findText gives -1 when that name is gone, which leaves the box with no
  // selection.
  fontlistcb_->clear();
  fontlistcb_->addItems(Dialogs().ScreenFonts());
  fontlistcb_->setCurrentIndex(fontlistcb_->findText(shown));
  QTextCursor cursor = richedit1_->textCursor();
  cursor.setPosition(0);
  richedit1_->setTextCursor(cursor);
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  richedit1_->mergeCurrentCharFormat(plain);
  // An empty document has a character count of 1, so the caret goes to 0. Otherwise it goes to 1,
  // just after the first character, where setbuttons reads the toolbar state.
  cursor.setPosition(std::min(1, richedit1_->document()->characterCount() - 1));
  richedit1_->setTextCursor(cursor);
  // Size 7 is chosen first; setbuttons then moves the box to the caret's size when that size is
  // listed.
  fontsizecb_->setCurrentIndex(0);
  setbuttons();
  // Focus starts in the Title box, the first in the tab order.
  dbedit1_->setFocus();
}

void Teditform::setbuttons() {
  TTextAttributes attributes = SelectionAttributes(*richedit1_);
  boldbtn_->setChecked(attributes.bold);
  italicsbtn_->setChecked(attributes.italic);
  underlinebtn_->setChecked(attributes.underline);
  // The loop keeps the last matching entry. With no match, found stays -1 and the box keeps its
  // text.
  if (fontlistcb_->currentText() != attributes.font_name) {
    int found = -1;
    for (int i = 0; i < fontlistcb_->count(); ++i) {
      if (fontlistcb_->itemText(i) == attributes.font_name) found = i;
    }
    if (found >= 0) fontlistcb_->setCurrentIndex(found);
  }
  // Sizes compare as integers, so an item "10" matches a size of 10. Each matching index is set in
  // turn.
  if (fontsizecb_->currentText().toInt() != attributes.size) {
    for (int i = 0; i < fontsizecb_->count(); ++i) {
      if (fontsizecb_->itemText(i).toInt() == attributes.size) fontsizecb_->setCurrentIndex(i);
    }
  }
  // Any other alignment, such as justified, leaves the group's current button down.
  if (attributes.alignment == Qt::AlignHCenter) {
    centeralign_->setChecked(true);
  } else if (attributes.alignment == Qt::AlignRight) {
    rightalign_->setChecked(true);
  } else if (attributes.alignment == Qt::AlignLeft) {
    leftalign_->setChecked(true);
  }
  bulletsbutton_->setChecked(attributes.bullet);
}

void Teditform::StyleClick(QToolButton* button) {
  QTextCharFormat format;
  // The format carries only the clicked button's property, so the other two style buttons add
  // nothing to it.
  if (button == boldbtn_) format.setFontWeight(button->isChecked() ? QFont::Bold : QFont::Normal);
  if (button == italicsbtn_) format.setFontItalic(button->isChecked());
  if (button == underlinebtn_) format.setFontUnderline(button->isChecked());
  ApplyToSelection(*richedit1_, format);
  // Reading the text back keeps the buttons in step with what was applied.
  setbuttons();
}

void Teditform::colorbtnClick() {
  QColor colour = SelectionAttributes(*richedit1_).color;
  // The dialog opens on the selection's colour; when it returns false, nothing changes.
  if (!Dialogs().ChooseColor(this, colour)) return;
  QTextCharFormat format;
  format.setForeground(colour);
  ApplyToSelection(*richedit1_, format);
  setbuttons();
}

void Teditform::AlignClick(Qt::Alignment alignment) {
  SetParagraphAlignment(*richedit1_, alignment);
}

void Teditform::bulletsbuttonClick() {
  // The button has already toggled, so its checked state is the bullet state wanted.
  SetParagraphBullet(*richedit1_, bulletsbutton_->isChecked());
}

void Teditform::fontlistcbChange() {
  QTextCharFormat format;
  format.setFontFamilies({fontlistcb_->currentText()});
  ApplyToSelection(*richedit1_, format);
  setbuttons();
  // Focus returns to the text so typing continues in the new font.
  richedit1_->setFocus();
}

void Teditform::fontsizecbChange() {
  QTextCharFormat format;
  // toInt of an item such as "14" gives the point size 14.
  format.setFontPointSize(fontsizecb_->currentText().toInt());
  ApplyToSelection(*richedit1_, format);
  setbuttons();
  richedit1_->setFocus();
}

bool Teditform::eventFilter(QObject* watched, QEvent* event) {
  // The toolbar follows the caret as it was before the key or the click
  // moves it, and catches up on the next one.
  if ((watched == richedit1_ && event->type() == QEvent::KeyPress) ||
      (watched == richedit1_->viewport() && event->type() == QEvent::MouseButtonPress)) {
    setbuttons();
  }
  // The event is passed on to the base, so the key or click still reaches the editor.
  return TForm::eventFilter(watched, event);
}

void Teditform::BitBtn1Click() {
  // A record already in edit or insert mode stays so; an error here is
  // left for the close to settle.
  try {
    table_.Edit();
  } catch (const std::exception&) {
  }
  // Set before done so that FormCloseQuery neither asks the question nor cancels the buffer.
  oktosave_ = true;
  done(QDialog::Accepted);
}

void Teditform::BitBtn2Click() {
  setResult(QDialog::Rejected);
  // The typed changes are discarded here, and the flag then keeps FormCloseQuery from asking the
  // save question.
  RunCommand([this] { table_.Cancel(); });
  cancelpressed_ = true;
  done(QDialog::Rejected);
}

// Cases: OK sets oktosave and an Accepted result, so a record in edit or insert state is posted.
// Cancel sets cancelpressed, so no question is asked and the buffer is cancelled. Closing any
// other way asks, and No cancels.
bool Teditform::FormCloseQuery() {
  if (!oktosave_ && !cancelpressed_ &&
      ConfirmMessage(QStringLiteral("Save changes?"), mbYes | mbNo) == TModalResult::Yes) {
    oktosave_ = true;
  }
  if (!oktosave_) table_.Cancel();
  if (result() == QDialog::Accepted) {
    cairn::TDataSetState state = source_.State();
    // A post needs a buffer in edit or insert state; in any other state the buffer is cancelled
    // instead.
    if (state == cairn::dsEdit || state == cairn::dsInsert) {
      // A post the table refuses is shown and the window stays open.
      table_.Post();
    } else {
      table_.Cancel();
    }
  }
  // The refresh runs after both outcomes, whether the buffer was posted or cancelled.
  table_.Refresh();
  return true;
}

}  // namespace ombrel
