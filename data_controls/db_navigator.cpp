/*
 * Builds a row of tool buttons, one for each navigate button kind, each tied to a dataset action.
 * A click goes from BtnClick to DoAction inside RunCommand; BeforeAction runs before the action,
 * and OnClick runs only after the action succeeds. Delete asks for confirmation when
 * confirm_delete_ is set. UpdateButtons sets each button's enabled state from the link's active
 * and editing state and the dataset's Bof, Eof, IsEmpty and CanModify. Button pictures are drawn
 * at run time in the palette's button text colour and drawn again when the palette changes.
 */
#include "data_controls/db_navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "engine/dataset/data_set.h"
#include "engine/dataset/data_source.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"

namespace ombrel {
namespace {

struct TButtonText {
  const char* caption;
  const char* hint;
};

// Entries are indexed by button number in the constructor, so their order must match the
// TNavigateBtn values.
constexpr TButtonText kButtonTexts[kNavigateButtonCount] = {
    {"First", "First record"},   {"Prior", "Prior record"},   {"Next", "Next record"},
    {"Last", "Last record"},     {"Insert", "Insert record"}, {"Delete", "Delete record"},
    {"Edit", "Edit record"},     {"Accept", "Post edit"},     {"Undo", "Cancel edit"},
    {"Refresh", "Refresh data"},
};

// The button's picture: arrows for moving, plus and minus for adding and
// deleting, a caret for editing, a tick, a cross and a circle for the rest.
QIcon Glyph(TNavigateBtn button, const QColor& colour) {
  // Each picture is drawn on a 16x16 transparent pixmap.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2));
  painter.setBrush(colour);
  // Draws a filled triangle 6 pixels wide from y 3 to 13 with its tip at x when left and at x + 6
  // otherwise; triangle(true, 6) has its tip at 6 and its base at 12.
  auto triangle = [&](bool left, int x) {
    QPainterPath path;
    path.moveTo(left ? x + 6 : x, 3);
    path.lineTo(left ? x : x + 6, 8);
    path.lineTo(left ? x + 6 : x, 13);
    path.closeSubpath();
    painter.drawPath(path);
  };
  switch (button) {
    case nbFirst:
      // A bar at x 3 next to a left-pointing triangle from 6 to 12.
      painter.drawLine(3, 3, 3, 13);
      triangle(true, 6);
      break;
    case nbPrior:
      triangle(true, 5);
      break;
    case nbNext:
      triangle(false, 5);
      break;
    case nbLast:
      // A right-pointing triangle from 4 to 10, then a bar at x 13.
      triangle(false, 4);
      painter.drawLine(13, 3, 13, 13);
      break;
    case nbInsert:
      painter.drawLine(8, 3, 8, 13);
      painter.drawLine(3, 8, 13, 8);
      break;
    case nbDelete:
      painter.drawLine(3, 8, 13, 8);
      break;
    case nbEdit: {
      QPainterPath path;
      path.moveTo(3, 12);
      path.lineTo(8, 4);
      path.lineTo(13, 12);
      path.closeSubpath();
      painter.drawPath(path);
      break;
    }
    case nbPost:
      // The brush is cleared so the open tick is not filled.
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)}));
      break;
    case nbCancel:
      painter.drawLine(4, 4, 12, 12);
      painter.drawLine(12, 4, 4, 12);
      break;
    case nbRefresh:
      painter.setBrush(Qt::NoBrush);
      // Qt arc angles are in sixteenths of a degree: the arc starts at 30° and spans 300°, leaving
      // a 60° gap.
      painter.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), link_(*this) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    // The loop index doubles as the button value, which relies on the enum values running from 0.
    auto button = static_cast<TNavigateBtn>(i);
    auto* tool = new QToolButton(this);
    tool->setText(QString::fromLatin1(kButtonTexts[i].caption));
    tool->setStatusTip(QString::fromLatin1(kButtonTexts[i].hint));
    tool->setToolTip(tool->statusTip());
    tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tool->setAutoRaise(false);
    // The button value is captured by copy, so each lambda keeps its own.
    connect(tool, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
    buttons_[static_cast<size_t>(i)] = tool;
    layout->addWidget(tool);
  }
  PaintGlyphs();
  UpdateButtons();
}

void TDBNavigator::PaintGlyphs() {
  // The pictures take the colour of the buttons' text.
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    buttons_[static_cast<size_t>(i)]->setIcon(
        Glyph(static_cast<TNavigateBtn>(i), palette().color(QPalette::ButtonText)));
  }
}

void TDBNavigator::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change redraws the pictures in the new text colour.
  if (event->type() == QEvent::PaletteChange) PaintGlyphs();
}

TDBNavigator::~TDBNavigator() {
  link_.SetDataSource(nullptr);
}

void TDBNavigator::SetDataSource(cairn::TDataSource* source) {
  link_.SetDataSource(source);
  UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(unsigned buttons) {
  // Bit i shows the button at position i, so a mask of 0xF shows only the first four.
  for (int i = 0; i < kNavigateButtonCount; ++i)
    buttons_[static_cast<size_t>(i)]->setVisible((buttons & (1u << i)) != 0);
}

void TDBNavigator::UpdateButtons() {
  cairn::TDataSet* data_set = link_.DataSet();
  bool active = link_.Active() && data_set != nullptr;
  bool can_modify = active && data_set->CanModify();
  bool editing = active && link_.Editing();
  // When inactive, bof, eof and empty are all true, which disables every button.
  bool bof = !active || data_set->Bof();
  bool eof = !active || data_set->Eof();
  bool empty = !active || data_set->IsEmpty();
  // Insert stays enabled during editing; Edit is disabled while editing, and Post and Cancel are
  // enabled only while editing.
  auto set = [this](TNavigateBtn button, bool enabled) {
    buttons_[static_cast<size_t>(button)]->setEnabled(enabled);
  };
  set(nbFirst, active && !bof);
  set(nbPrior, active && !bof);
  set(nbNext, active && !eof);
  set(nbLast, active && !eof);
  set(nbInsert, can_modify);
  set(nbDelete, can_modify && !empty);
  set(nbEdit, can_modify && !editing);
  set(nbPost, can_modify && editing);
  set(nbCancel, can_modify && editing);
  set(nbRefresh, active);
}

void TDBNavigator::DoAction(TNavigateBtn button, cairn::TDataSet& data_set) {
  // For Delete, BeforeAction runs only after the confirmation. An exception from BeforeAction
  // aborts the action, since DoAction runs inside RunCommand.
  if (BeforeAction && button != nbDelete) BeforeAction(button);
  switch (button) {
    case nbFirst:
      data_set.First();
      break;
    case nbPrior:
      data_set.Prior();
      break;
    case nbNext:
      data_set.Next();
      break;
    case nbLast:
      data_set.Last();
      break;
    case nbInsert:
      data_set.Insert();
      break;
    case nbDelete:
      // With confirm_delete_ off, Delete runs without asking.
      if (!confirm_delete_ ||
          ConfirmMessage(QStringLiteral("Delete record?"), mbOK | mbCancel) == TModalResult::OK) {
        if (BeforeAction) BeforeAction(button);
        data_set.Delete();
      }
      break;
    case nbEdit:
      data_set.Edit();
      break;
    case nbPost:
      data_set.Post();
      break;
    case nbCancel:
      data_set.Cancel();
      break;
    case nbRefresh:
      data_set.Refresh();
      break;
  }
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  cairn::TDataSet* data_set = link_.DataSet();
  // With no dataset or an inactive link, the click does nothing and OnClick is not called.
  if (data_set == nullptr || !link_.Active()) return;
  // A failed action skips OnClick; OnClick runs in its own command, so its errors are reported
  // separately.
  if (!RunCommand([&] { DoAction(button, *data_set); })) return;
  if (OnClick) RunCommand([&] { OnClick(button); });
}

}  // namespace ombrel
