/*
 * Lets the administrator add users one after another. The constructor builds the name entry and
 * two password entries and wires the buttons. FormShow resets the entries and opens the users
 * table on its username index. Each Add validates the entries, rejects a name the index already
 * holds, and inserts the user as a non-administrator, while Add stays disabled as long as the name
 * is blank. store_failed_ records a failed insert so that FormClose, through CloseUsersTable, does
 * not report the close failing a second time.
 */
#include "users/add_user_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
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

Tadduserform::Tadduserform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("adduserform"));
  setWindowTitle(QStringLiteral("Add Users"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(536, 244);
  SetHelpContext(7000);
  auto* note =
      new QLabel(QStringLiteral("User names and passwords can be 1 to 10 characters long.  "
                                "Password is optional and is not case sensitive."),
                 this);
  note->setWordWrap(true);
  edit2_ = new QLineEdit(this);
  // Caps the name at 10, the upper bound the note above gives.
  LimitBytes(*edit2_, 10);
  edit3_ = new TPasswordEdit(this);
  edit4_ = new TPasswordEdit(this);
  bit_btn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                              QStringLiteral("Add"), this);
  bit_btn1_->setDefault(true);
  close_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                           QStringLiteral("Close"), this);
  // With auto-default off, focusing Close does not take Enter away from Add.
  close_->setAutoDefault(false);

  auto* fields = new QGridLayout();
  fields->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
  fields->addWidget(edit2_, 1, 0);
  fields->addWidget(new QLabel(QStringLiteral("Password"), this), 0, 1);
  fields->addWidget(edit3_, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("Enter password again for verification"), this), 2,
                    1);
  fields->addWidget(edit4_, 3, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(bit_btn1_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(edit2_, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(bit_btn1_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn1Click(); }); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

Tadduserform::~Tadduserform() {
  table_.Close();
}

void Tadduserform::FormShow() {
  edit2_->clear();
  edit3_->clear();
  edit4_->clear();
  edit2_->setFocus();
  // Stays off until a non-blank name is typed, when Edit2Change turns it on.
  bit_btn1_->setEnabled(false);
  store_failed_ = false;
  PrepareUsersTable(table_);
  table_.SetIndexName("username");
  // When the file is missing, the dialog closes rejected and the table is never opened.
  if (UsersTableMissing()) {
    CloseWith(QDialog::Rejected);
    return;
  }
  table_.Open();
}

void Tadduserform::Edit2Change() {
  // A name of spaces only, e.g. "   ", trims to empty and keeps Add off.
  bit_btn1_->setEnabled(!edit2_->text().trimmed().isEmpty());
}

void Tadduserform::BitBtn1Click() {
  if (!NewUserEntriesValid(*edit2_, *edit3_, *edit4_)) return;
  QString name = edit2_->text().trimmed();
  // Passwords are stored trimmed and in upper case, e.g. " pass1" becomes "PASS1"; the name keeps
  // its case.
  QString password = edit3_->text().trimmed().toUpper();
  // The table is on the username index, so FindKey looks the trimmed name up as a key; a hit means
  // a duplicate, and nothing is inserted.
  if (table_.FindKey({cairn::TVariant(ToEngine(name))})) {
    ErrorMessage(QStringLiteral("That user already exists."));
    edit2_->setFocus();
    return;
  }
  // Adding a user leaves the one who is working logged in as himself.
  if (InsertUser(table_, name, password, false)) {
    ShowMessage(QStringLiteral("User added."));
  } else {
    store_failed_ = true;
    ErrorMessage(QString::fromLatin1(kSaveUserFailed));
  }
  // Clearing the name fires textChanged, so Edit2Change disables Add until the next name is typed.
  edit2_->clear();
  edit3_->clear();
  edit4_->clear();
  edit2_->setFocus();
}

void Tadduserform::FormClose() {
  CloseUsersTable(table_, store_failed_);
}

}  // namespace ombrel
