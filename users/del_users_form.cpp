/*
 * Lets the administrator delete users. A grid bound through a data source to the users table shows
 * only the username column, and a navigator reduced to its Delete button removes the current row.
 * FormShow opens the table on the username index, filtered to leave the administrator out. The
 * check box sets whether the navigator asks before each delete, and FormClose closes the table and
 * clears the filter.
 */
#include "users/del_users_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/program_look.h"
#include "users/run_values.h"
#include "users/user_store.h"

namespace ombrel {

Tdelusersform::Tdelusersform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("delusersform"));
  setWindowTitle(QStringLiteral("Delete Log Users"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(246, 394);
  SetHelpContext(7000);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kProgramBackground);
  setPalette(colours);
  setAutoFillBackground(true);

  source_.SetDataSet(&table_);
  grid_ = new TDBGrid(this);
  TDBGridColumn name;
  name.field_name = QStringLiteral("username");
  name.width = 145;
  grid_->SetDisplayColumns({name});
  grid_->SetShowTitles(false);
  grid_->SetAlwaysShowSelection(true);
  grid_->SetDataSource(&source_);
  navigator_ = new TDBNavigator(this);
  // A bit mask of visible buttons in which only the nbDelete bit is set.
  navigator_->SetVisibleButtons(1u << nbDelete);
  navigator_->SetDataSource(&source_);
  navigator_->setFixedSize(90, 41);
  cb_ = new QCheckBox(QStringLiteral("Confirm before deleting"), this);
  cb_->setObjectName(QStringLiteral("cb"));
  cb_->setChecked(true);
  close_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                           QStringLiteral("Close"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(navigator_, 0, Qt::AlignLeft);
  layout->addWidget(cb_);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(cb_, &QCheckBox::clicked, this, [this] { cbClick(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

Tdelusersform::~Tdelusersform() {
  table_.Close();
}

void Tdelusersform::FormShow() {
  // The box keeps its state between showings, so each showing applies it again.
  navigator_->SetConfirmDelete(cb_->isChecked());
  PrepareUsersTable(table_);
  table_.SetIndexName("username");
  // Every user but the administrator; a quote in the name is doubled.
  QString admin = RunValues().adminname;
  // Doubling quotes keeps the name inside the filter literal: O'Neil becomes username <>
  // 'O''Neil'.
  admin.replace(QLatin1Char('\''), QStringLiteral("''"));
  table_.SetFilter(ToEngine(QStringLiteral("username <> '") + admin + QLatin1Char('\'')));
  table_.Open();
  table_.SetFiltered(true);
  grid_->setFocus();
}

void Tdelusersform::cbClick() {
  navigator_->SetConfirmDelete(cb_->isChecked());
  grid_->setFocus();
}

void Tdelusersform::FormClose() {
  table_.Close();
  // Filter state is reset here; FormShow sets it again on the next showing.
  table_.SetFiltered(false);
  table_.SetFilter(std::string());
}

}  // namespace ombrel
