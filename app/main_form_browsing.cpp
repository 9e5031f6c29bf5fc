// Tmainform: record browsing. The navigator's follow-ups, the grid's double
// click, the sort order and the Columns menu.
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "app/main_form.h"
#include "data_controls/db_grid.h"
#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "ui/engine_text.h"
#include "users/run_values.h"

namespace ombrel {

void Tmainform::SetToday(cairn::TField& field) {
  field.SetAsDateTime(static_cast<double>(cairn::LocalNow().day_number - cairn::kDateDelta));
}

void Tmainform::DBNavPlus1Click(TNavigateBtn button) {
  switch (button) {
    case nbInsert:
      table1_.FieldByName("User").SetAsString(ToEngine(RunValues().currentuser));
      SetToday(table1_.FieldByName("Date"));
      if (ShowEditor) ShowEditor();
      dbpanel_->update();
      showstatus();
      break;
    case nbEdit:
      EditFollowUp();
      break;
    default:
      showstatus();
      break;
  }
}

void Tmainform::EditFollowUp() {
  cairn::TField& user = table1_.FieldByName("User");
  if (FromEngine(user.AsString()).trimmed().isEmpty()) {
    user.SetAsString(ToEngine(RunValues().currentuser));
  }
  cairn::TField& date = table1_.FieldByName("Date");
  if (FromEngine(date.AsString()).trimmed().isEmpty()) SetToday(date);
  // The record counts as modified, so that the editor's outcome decides
  // whether it is stored.
  try {
    table1_.Edit();
    date.SetAsVariant(date.AsVariant());
  } catch (const std::exception&) {
  }
  if (ShowEditor) ShowEditor();
  showstatus();
}

void Tmainform::DBGrid1DblClick() {
  // A log that cannot be changed says why, in the engine's words.
  checkwritable();
  checkshownrecord();
  table1_.Edit();
  EditFollowUp();
}

void Tmainform::ComboBox1Click() {
  // A sort order that cannot be chosen is passed over in silence; the order
  // and the remembered name stay as they were.
  try {
    table1_.SetIndexName(ToEngine(combo_box1_->currentText()));
    labelindex_->setText(FromEngine(table1_.IndexName()));
  } catch (const std::exception&) {
  }
  // The record stays; its position in the new order is another.
  showstatus();
}

void Tmainform::buildcolumsmenu() {
  QList<QAction*> items = columns_menu_->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    columns_menu_->removeAction(*it);
    delete *it;
  }
  for (int i = 0; i < table1_.FieldCount(); ++i) {
    QString name = FromEngine(table1_.Fields()[i].FieldName());
    if (name == QLatin1String("Description")) continue;
    // An ampersand in a field name is shown, not taken as an accelerator.
    QAction* item =
        columns_menu_->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(name);
    item->setStatusTip(QStringLiteral("Check to show column, uncheck to hide"));
    item->setCheckable(true);
  }
  for (QAction* item : columns_menu_->actions()) {
    QString caption = item->data().toString().trimmed();
    bool shown = false;
    for (int i = 0; i < dbgrid1_->ColumnCount(); ++i) {
      const TDBGridColumn& column = dbgrid1_->DisplayColumn(i);
      if (column.field_name.trimmed() == caption && column.visible) shown = true;
    }
    item->setChecked(shown);
  }
  columns_menu_->setEnabled(!columns_menu_->actions().isEmpty());
}

void Tmainform::setcol1Click(QAction* item) {
  // Qt has already reversed the check mark of the clicked item.
  Q_UNUSED(item);
  QList<QAction*> items = columns_menu_->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QString caption = (*it)->data().toString().trimmed();
    for (int i = 0; i < dbgrid1_->ColumnCount(); ++i) {
      if (dbgrid1_->DisplayColumn(i).field_name.trimmed() == caption) {
        dbgrid1_->SetColumnVisible(i, (*it)->isChecked());
      }
    }
  }
}

}  // namespace ombrel
