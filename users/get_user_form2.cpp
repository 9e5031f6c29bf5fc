/*
 * Runs the login. FormShow reads the users table into the name list and shows the login panel, or
 * the first-user panel when no named user is stored. builduserlist fills the combo box with the
 * names and, position for position, passwords_ and admins_, and ShowPasswordEntry hides the
 * password entry for users without a password. OK on the login panel checks the password and sets
 * the run values, while OK on the first-user panel inserts an administrator. FormClose closes the
 * table and records the logged-in name in user.txt for the next start.
 */
#include "users/get_user_form2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/dataset/field.h"
#include "ui/application.h"
#include "ui/byte_length_validator.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/password_edit.h"
#include "users/run_values.h"
#include "users/user_store.h"

namespace ombrel {
namespace {

constexpr int kWidth = 536;
// With the 75 added in FormShow, the window is 275 high.
constexpr int kPanelHeight = 200;

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  return label;
}

}  // namespace

Tgetuserform2::Tgetuserform2(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("getuserform2"));
  setWindowTitle(QStringLiteral("Login"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetHelpContext(15000);
  setFixedWidth(kWidth);

  // The login panel.
  login_panel_ = new QWidget(this);
  // Both panels sit in one outer layout; FormShow shows only one of them.
  auto* login = new QVBoxLayout(login_panel_);
  auto* login_fields = new QVBoxLayout();
  login_fields->addWidget(Caption(QStringLiteral("User Name"), login_panel_));
  combo_box1_ = new QComboBox(login_panel_);
  // Not editable, so a login picks one of the stored names.
  combo_box1_->setEditable(false);
  login_fields->addWidget(combo_box1_);
  password_label_ = Caption(QStringLiteral("Password"), login_panel_);
  login_fields->addWidget(password_label_);
  edit1_ = new TPasswordEdit(login_panel_, false);
  login_fields->addWidget(edit1_);
  login->addLayout(login_fields);
  login->addStretch();
  auto* login_buttons = new QHBoxLayout();
  login_buttons->addStretch();
  bit_btn3_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), login_panel_);
  bit_btn4_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), login_panel_);
  login_buttons->addWidget(bit_btn3_);
  login_buttons->addWidget(bit_btn4_);
  login->addLayout(login_buttons);

  // The first-user panel.
  first_user_panel_ = new QWidget(this);
  auto* first = new QVBoxLayout(first_user_panel_);
  auto* note = new QLabel(
      QStringLiteral("No users currently exist.  At least one user must be named and optionally a "
                     "password.  The first named user will have rights to add and delete users.  "
                     "If you choose to have a password, be sure to write it down and keep it in a "
                     "safe place.  There is no way to recover it."),
      first_user_panel_);
  note->setWordWrap(true);
  first->addWidget(note);
  auto* grid = new QHBoxLayout();
  auto* name_column = new QVBoxLayout();
  name_column->addWidget(Caption(QStringLiteral("User Name"), first_user_panel_));
  edit2_ = new QLineEdit(first_user_panel_);
  LimitBytes(*edit2_, 10);
  name_column->addWidget(edit2_);
  name_column->addStretch();
  auto* password_column = new QVBoxLayout();
  password_column->addWidget(Caption(QStringLiteral("Password"), first_user_panel_));
  edit3_ = new TPasswordEdit(first_user_panel_);
  password_column->addWidget(edit3_);
  password_column->addWidget(
      Caption(QStringLiteral("Enter password again for verification"), first_user_panel_));
  edit4_ = new TPasswordEdit(first_user_panel_);
  password_column->addWidget(edit4_);
  grid->addLayout(name_column);
  grid->addLayout(password_column);
  first->addLayout(grid);
  first->addStretch();
  auto* first_buttons = new QHBoxLayout();
  first_buttons->addStretch();
  bit_btn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), first_user_panel_);
  first_buttons->addWidget(bit_btn1_);
  first->addLayout(first_buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(login_panel_);
  layout->addWidget(first_user_panel_);

  // activated fires only on a choice made by hand, not on setCurrentIndex from builduserlist.
  connect(combo_box1_, &QComboBox::activated, this,
          [this] { RunCommand([this] { ComboBox1Click(); }); });
  connect(bit_btn3_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn3Click(); }); });
  connect(bit_btn4_, &QPushButton::clicked, this, &QDialog::reject);
  // Esc cancels the login; the first-user panel has no Cancel, so there it
  // does nothing.
  SetCancelButton(bit_btn4_);
  connect(bit_btn1_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn1Click(); }); });
}

Tgetuserform2::~Tgetuserform2() {
  table_.Close();
}

void Tgetuserform2::FormShow() {
  store_failed_ = false;
  // Both are hidden first so that the one shown below is the only one visible.
  login_panel_->hide();
  first_user_panel_->hide();
  PrepareUsersTable(table_);
  if (UsersTableMissing()) {
    CloseWith(QDialog::Rejected);
    return;
  }
  table_.Open();
  // builduserlist reads the rows in the order of this index.
  table_.SetIndexName("username");
  builduserlist();
  // The window, frame included, is 75 higher than the first-user panel.
  SetOuterSize(QSize(kWidth, kPanelHeight + 75), true);
  // Enter presses the OK of the panel shown (a dialog has one default
  // button, and a hidden one takes no key).
  bool login = combo_box1_->count() > 0;
  // Login is chosen when at least one name was listed; blank names are skipped, so a table holding
  // only blank names gets the first-user panel.
  bit_btn3_->setDefault(login);
  bit_btn1_->setDefault(!login);
  if (login) {
    login_panel_->show();
    combo_box1_->setFocus();
    // isVisibleTo checks against the dialog, so this works before the dialog itself is on screen;
    // a user without a password keeps the focus on the list.
    if (edit1_->isVisibleTo(this)) edit1_->setFocus();
  } else {
    first_user_panel_->show();
    edit2_->setFocus();
  }
}

void Tgetuserform2::builduserlist() {
  password_label_->hide();
  edit1_->hide();
  combo_box1_->clear();
  // The three lists are cleared together, keeping entry i of each for the same user.
  passwords_.clear();
  admins_.clear();
  table_.First();
  while (!table_.Eof()) {
    QString name = FromEngine(table_.FieldByName("username").AsString()).trimmed();
    // Blank names are skipped before anything is appended, so the indexes stay aligned.
    if (!name.isEmpty()) {
      bool admin = table_.FieldByName("admin").AsBoolean();
      combo_box1_->addItem(name);
      passwords_ << FromEngine(table_.FieldByName("password").AsString()).trimmed();
      admins_ << (admin ? QStringLiteral("yes") : QStringLiteral("no"));
      // With several administrator rows, the last one read sets adminname.
      if (admin) RunValues().adminname = name;
    }
    table_.Next();
  }
  // The last user, from "user.txt", in any letter case.
  QString last = ReadLastUser().trimmed().toUpper();
  // The last matching item wins; with no match the first item is chosen, and with an empty list
  // -1, so nothing is selected. E.g. user.txt holding "bob" selects "Bob".
  int selected = -1;
  for (int i = 0; i < combo_box1_->count(); ++i) {
    if (combo_box1_->itemText(i).trimmed().toUpper() == last) selected = i;
  }
  if (selected < 0 && combo_box1_->count() > 0) selected = 0;
  combo_box1_->setCurrentIndex(selected);
  ShowPasswordEntry();
}

void Tgetuserform2::ShowPasswordEntry() {
  int selected = combo_box1_->currentIndex();
  // value() answers an empty string for an index out of range, so -1 counts as no password.
  bool has_password = selected >= 0 && !passwords_.value(selected).isEmpty();
  password_label_->setVisible(has_password);
  edit1_->setVisible(has_password);
}

void Tgetuserform2::ComboBox1Click() {
  ShowPasswordEntry();
  if (edit1_->isVisibleTo(this)) {
    edit1_->setFocus();
  } else {
    combo_box1_->setFocus();
  }
}

void Tgetuserform2::BitBtn3Click() {
  int selected = combo_box1_->currentIndex();
  // The index is -1 only when the list is empty.
  if (selected < 0) return;
  QString stored = passwords_.value(selected).trimmed().toUpper();
  // An empty stored password accepts anything, including the hidden, untouched entry.
  if (!PasswordMatches(stored, edit1_->text())) {
    ErrorMessage(QStringLiteral("Incorrect Password."));
    edit1_->setFocus();
    return;
  }
  TRunValues& run = RunValues();
  run.currentuser = combo_box1_->itemText(selected);
  // Holds the stored form, trimmed and in upper case, not what was typed.
  run.currentpassword = stored;
  run.isadmin = admins_.value(selected) == QLatin1String("yes");
  accept();
}

void Tgetuserform2::BitBtn1Click() {
  if (!NewUserEntriesValid(*edit2_, *edit3_, *edit4_)) return;
  QString name = edit2_->text().trimmed();
  QString password = edit3_->text().trimmed().toUpper();
  // Only a non-empty password brings the warning, since it cannot be recovered later.
  if (!password.isEmpty()) {
    WarningMessage(QStringLiteral(
        "You have entered a password.  Please take a moment to record it and put it in a safe "
        "place."));
  }
  TRunValues& run = RunValues();
  // Inserted with the admin flag, so the next builduserlist sets adminname from it.
  if (InsertUser(table_, name, password, true)) {
    run.currentuser = name;
    run.currentpassword = password;
    // The first user is the administrator from now on: the delete-users
    // list leaves him out and refusals name him, in this run too.
    run.adminname = name;
  } else {
    // The failure is noted so that FormClose does not report a second failure on the close.
    store_failed_ = true;
    ErrorMessage(QString::fromLatin1(kSaveUserFailed));
  }
  // Runs after either outcome; the dialog closes accepted in both cases.
  run.isadmin = true;
  accept();
}

void Tgetuserform2::FormClose() {
  CloseUsersTable(table_, store_failed_);
  QString user = RunValues().currentuser.trimmed();
  // Only a non-empty current user is written; WriteLastUser throws when the file cannot be
  // written.
  if (!user.isEmpty()) WriteLastUser(user);
}

}  // namespace ombrel
