/*
 * Dialog that deletes logs. On each show its file list is pointed at the program's "data" folder.
 * A double click hands the selected entry's full path to the engine's table deletion, asking the
 * user first while the confirmation box is checked. After each attempt the list is re-read. An
 * access-denied engine error becomes a message, and any other error is rethrown to the RunCommand
 * wrapper that called the handler.
 */
#include "app/del_file_form.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/files/table_files.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"
#include "users/run_values.h"

namespace ombrel {

Tdelfileform::Tdelfileform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("delfileform"));
  setWindowTitle(QStringLiteral("Delete Log Files"));
  // The title bar shows only the title, without system buttons, so the Close button is the visible
  // way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(246, 394);
  SetHelpContext(11000);
  fl_ = new TFileListBox(this);
  fl_->setObjectName(QStringLiteral("fl"));
  auto* label = new QLabel(QStringLiteral("Double click on log to delete"), this);
  cb_ = new QCheckBox(QStringLiteral("Confirm before deleting"), this);
  cb_->setObjectName(QStringLiteral("cb"));
  cb_->setChecked(true);
  close_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                           QStringLiteral("Close"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fl_, 1);
  layout->addWidget(label);
  layout->addWidget(cb_);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(fl_, &QListWidget::itemDoubleClicked, this,
          [this] { RunCommand([this] { flDblClick(); }); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void Tdelfileform::FormShow() {
  // The folder is formed by plain concatenation, so progpath must already end with a separator.
  fl_->SetDirectory(RunValues().progpath + QStringLiteral("data"));
}

void Tdelfileform::flDblClick() {
  QString path = fl_->FullPath();
  // An empty path means no entry is selected, so there is nothing to delete.
  if (path.isEmpty()) return;
  if (cb_->isChecked() && ConfirmMessage(QStringLiteral("Delete ") + path + QStringLiteral("?"),
                                         mbYes | mbNo) != TModalResult::Yes) {
    return;
  }
  // The engine deletes the log's files (and its journal) only while nobody
  // has the log open, in this program or any other copy on any machine that
  // shares the folder; then it deletes none of them.
  try {
    cairn::DeleteTable(ToEnginePath(path));
  } catch (const cairn::ECairnEngineError& error) {
    // Only access-denied is handled here; every other engine error propagates unchanged.
    if (error.ErrorCode() != cairn::kErrAccessDenied) throw;
    // The list is re-read before the message, so it shows the folder as it now stands.
    fl_->Update();
    ShowMessage(QFileInfo(path).fileName() +
                QStringLiteral(" is in use by another user and was not deleted."));
    return;
  }
  fl_->Update();
}

}  // namespace ombrel
