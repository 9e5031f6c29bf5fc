/*
 * Builds the query builder: a field list, a column of operator buttons, the list of condition
 * lines, connective buttons, and Delete, Execute, Save, Open and Cancel. Every handler except
 * Cancel runs through RunCommand. The text of each line comes from the query_lines helpers, and
 * the lines themselves live only in list_box2_, which Lines() and SetLines() read and replace.
 * Dates are asked through the shared Tgetdateform, other values through Dialogs().InputQuery.
 * Execute joins the lines into the main table's filter, turns filtering on and accepts the dialog.
 */
#include "records/query_form.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/table/cairn_table.h"
#include "records/get_date_form.h"
#include "records/query_lines.h"
#include "ui/date_box.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "users/run_values.h"

namespace ombrel {
namespace {

// Filter given to both the save and the open file dialog.
const QString kQueryFiles = QStringLiteral("Saved Query Files (*.qry)");

// Adds ".qry" unless the path already ends with it in any letter case: "today" becomes
// "today.qry", "A.QRY" stays as it is. An empty path stays empty, so a cancelled dialog is still
// recognised by the caller.
QString WithQueryExtension(QString path) {
  if (!path.isEmpty() && !path.endsWith(QStringLiteral(".qry"), Qt::CaseInsensitive)) {
    path += QStringLiteral(".qry");
  }
  return path;
}

}  // namespace

Tqueryform::Tqueryform(cairn::TCairnTable& table, Tgetdateform& date_form, QWidget* parent)
    : TForm(parent), table_(table), date_form_(date_form) {
  setObjectName(QStringLiteral("queryform"));
  setWindowTitle(QStringLiteral("Query"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetHelpContext(4000);
  resize(560, 330);

  list_box1_ = new QListWidget(this);
  list_box1_->addItems({QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Date"),
                        QStringLiteral("User"), QStringLiteral("Priority"),
                        QStringLiteral("Remind date")});
  list_box1_->setFixedWidth(110);
  list_box2_ = new QListWidget(this);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  list_box2_->setFont(fixed);

  auto* operator_column = new QVBoxLayout();
  // Each button's caption is copied into its slot, so a press passes "=", "<>", ">" or "<" to
  // SpeedButton1Click without looking the button up again.
  for (const char* op : {"=", "<>", ">", "<"}) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(op));
    button->setFixedSize(36, 26);
    operator_column->addWidget(button);
    operators_.push_back(button);
    QString text = button->text();
    connect(button, &QToolButton::clicked, this,
            [this, text] { RunCommand([this, text] { SpeedButton1Click(text); }); });
  }
  operator_column->addStretch();
  auto* connective_row = new QHBoxLayout();
  // These captions must match what SpeedButton6Click writes into the 8-character connective
  // column; "AND NOT" fills it exactly.
  for (const char* caption : {"AND", "AND NOT", "OR"}) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(caption));
    connective_row->addWidget(button);
    connectives_.push_back(button);
    QString text = button->text();
    connect(button, &QToolButton::clicked, this,
            [this, text] { RunCommand([this, text] { SpeedButton6Click(text); }); });
  }
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  connective_row->addStretch();
  connective_row->addWidget(delete_);

  bit_btn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                              QStringLiteral("Execute"), this);
  bit_btn3_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                              QStringLiteral("Save"), this);
  bit_btn4_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                              QStringLiteral("Open"), this);
  cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                            QStringLiteral("Cancel"), this);
  // With auto-default off, focusing one of these buttons never makes Enter press it.
  for (QPushButton* button : {delete_, bit_btn1_, bit_btn3_, bit_btn4_, cancel_})
    button->setAutoDefault(false);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(bit_btn4_);
  bottom->addWidget(bit_btn3_);
  bottom->addStretch();
  bottom->addWidget(bit_btn1_);
  bottom->addWidget(cancel_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Fields"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Query"), this), 0, 2);
  grid->addWidget(list_box1_, 1, 0);
  grid->addLayout(operator_column, 1, 1);
  grid->addWidget(list_box2_, 1, 2);
  grid->addLayout(connective_row, 2, 2);
  grid->addLayout(bottom, 3, 0, 1, 3);

  connect(delete_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { SpeedButton9Click(); }); });
  connect(bit_btn1_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn1Click(); }); });
  connect(bit_btn3_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn3Click(); }); });
  connect(bit_btn4_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn4Click(); }); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  SetCancelButton(cancel_);
}

// Linear search by caption; returns nullptr when no operator button has that text.
QToolButton* Tqueryform::OperatorButton(const QString& op) const {
  for (QToolButton* button : operators_) {
    if (button->text() == op) return button;
  }
  return nullptr;
}

QToolButton* Tqueryform::ConnectiveButton(const QString& caption) const {
  for (QToolButton* button : connectives_) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

QStringList Tqueryform::Lines() const {
  QStringList lines;
  for (int i = 0; i < list_box2_->count(); ++i)
    lines << list_box2_->item(i)->text();
  return lines;
}

void Tqueryform::SetLines(const QStringList& lines) {
  list_box2_->clear();
  list_box2_->addItems(lines);
}

// The folder is filled only while it is still empty, so it is set on the first showing and kept
// after that.
void Tqueryform::FormShow() {
  // The file dialogs start in the log folder.
  if (query_folder_.isEmpty()) query_folder_ = RunValues().progpath + QStringLiteral("data");
  // Selects "ID" so that an operator press always has a field to work with.
  list_box1_->setCurrentRow(0);
}

// Adds one condition line. For example, field "Priority", op ">" and typed "3" give "Priority > 3"
// as the first line; when lines already exist, the new line is "OR      Priority > 3".
void Tqueryform::SpeedButton1Click(const QString& op) {
  QListWidgetItem* field_item = list_box1_->currentItem();
  if (field_item == nullptr) return;
  QString field = field_item->text();
  QString value;
  if (field == QLatin1String("Date") || field == QLatin1String("Remind date")) {
    // Cancelling the date dialog, or cancelling the input box below, leaves the lines unchanged.
    if (date_form_.ShowModal() != QDialog::Accepted) return;
    value = date_form_.DateBox()->Text();
  } else if (!Dialogs().InputQuery(field, field + QLatin1Char(' ') + op + QStringLiteral(" :"),
                                   value)) {
    return;
  }
  std::optional<QString> condition = QueryCondition(field, op, value);
  // Only ID and Priority can fail, when the typed text is neither blank nor an integer.
  if (!condition) {
    ErrorMessage(QStringLiteral("Integer value expected"));
    return;
  }
  // New lines always start with OR; a connective button changes it afterwards.
  QString line =
      list_box2_->count() > 0 ? ConnectiveColumn(QStringLiteral("OR")) + *condition : *condition;
  list_box2_->addItem(line);
}

// Row 0 is refused because the first line has no connective column. A current item that is not
// selected is refused too.
void Tqueryform::SpeedButton6Click(const QString& caption) {
  int row = list_box2_->currentRow();
  if (row < 1 || list_box2_->currentItem() == nullptr || !list_box2_->currentItem()->isSelected()) {
    return;
  }
  QListWidgetItem* item = list_box2_->item(row);
  // Replaces the first 8 characters: "OR      Title = 'x*'" with "AND NOT" becomes "AND NOT Title
  // = 'x*'".
  item->setText(ConnectiveColumn(caption) + item->text().mid(kConnectiveWidth));
}

void Tqueryform::SpeedButton9Click() {
  QListWidgetItem* item = list_box2_->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  // Deleting a QListWidgetItem also removes it from its list.
  delete item;
  // When the first line was deleted and a single line is left, that line loses its connective
  // column and becomes a bare condition again.
  if (list_box2_->count() == 1 && StartsWithConnective(list_box2_->item(0)->text())) {
    list_box2_->item(0)->setText(list_box2_->item(0)->text().mid(kConnectiveWidth));
  }
}

void Tqueryform::BitBtn1Click() {
  if (ShowCloseQuery) ShowCloseQuery();
  // A text the parser refuses is shown; the window stays open and the
  // table keeps its filter.
  table_.SetFilter(ToEngine(QueryFilterText(Lines())));
  table_.SetFiltered(true);
  accept();
}

void Tqueryform::BitBtn3Click() {
  QString path = WithQueryExtension(
      Dialogs().SaveFileName(this, QStringLiteral("Save Query"), query_folder_, kQueryFiles));
  // An empty path means the save dialog was cancelled. A write failure throws from SaveQueryFile.
  if (path.isEmpty()) return;
  SaveQueryFile(path, Lines());
}

void Tqueryform::BitBtn4Click() {
  QString path = Dialogs().OpenFileName(this, QString(), query_folder_, kQueryFiles);
  if (path.isEmpty()) return;
  // A name typed without its extension means the query file.
  if (!QFileInfo::exists(path)) path = WithQueryExtension(path);
  SetLines(LoadQueryFile(path));
}

}  // namespace ombrel
