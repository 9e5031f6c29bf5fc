// Tmainform: the log files. Creating a log from the template, opening one
// into table1 by a double click, closing it, and deleting logs.
#include <QFileInfo>

#include "app/del_file_form.h"
#include "app/log_files.h"
#include "app/log_names.h"
#include "app/main_form.h"
#include "app/repair_log_form.h"
#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/files/table_files.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"
#include "users/run_values.h"

namespace ombrel {

void Tmainform::CreateNewLog1Click() {
  QString answer;
  if (!Dialogs().InputQuery(QStringLiteral("Create New Log"),
                            QStringLiteral("Enter a name for your new log."), answer)) {
    return;
  }
  QString name = LogNameFrom(answer);
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("Could not create that file.  Use only letters and numbers."));
    return;
  }
  const QString& progpath = RunValues().progpath;
  QString data_folder = progpath + QStringLiteral("data");
  // Copying over an existing log would destroy it: its name is refused.
  if (LogExists(data_folder, name)) {
    ShowMessage(QStringLiteral("A log named %1 already exists.  Choose another name.").arg(name));
    return;
  }
  // The engine copies the template's three files, byte for byte; a copy
  // that fails leaves no file of the new log behind and is shown.
  cairn::CopyTable(ToEnginePath(progpath + QStringLiteral("datamast.dat")),
                   ToEnginePath(data_folder + QLatin1Char('/') + name + QStringLiteral(".dat")));
  file_list_box1_->Update();
}

namespace {

// Errors of opening a log that damaged files give; the administrator is
// offered the check and repair for them.
bool DamageError(int code) {
  switch (code) {
    case cairn::kErrHeaderCorrupt:
    case cairn::kErrRecordBuffersCorrupt:
    case cairn::kErrBlobBuffersCorrupt:
    case cairn::kErrIndexPagesCorrupt:
    case cairn::kErrKeyNotFound:
    case cairn::kErrEndOfBlob:
    case cairn::kErrInvalidBlobOffset:
    case cairn::kErrInvalidBlobLength:
    case cairn::kErrReadFailed:
    case cairn::kErrWrongVersion:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Tmainform::FileListBox1DblClick() {
  table1_.Close();
  QString path = file_list_box1_->FullPath();
  if (path.isEmpty()) return;
  table1_.SetTableName(ToEnginePath(path));
  // The sort order is chosen after the open from the remembered index
  // name; an index name kept from another log could make this log fail.
  table1_.SetIndexName(std::string());
  try {
    table1_.Open();
  } catch (const cairn::ECairnEngineError& error) {
    if (!RunValues().isadmin || !DamageError(error.ErrorCode())) throw;
    // The error as every user sees it, then the offer to mend the log.
    ShowGeneralError(error);
    if (ConfirmMessage(QStringLiteral("Check and repair ") + file_list_box1_->FileName() +
                           QStringLiteral(" now?  A copy of its files is kept first."),
                       mbYes | mbNo) == TModalResult::Yes) {
      repairlog(path);
    }
    return;
  }
  table1_.SetFilter(std::string());
  table1_.SetFiltered(false);
}

void Tmainform::Print1Click() {
  table1_.Close();
}

void Tmainform::CheckandRepairLog1Click() {
  if (!RunValues().isadmin) {
    ShowMessage(QStringLiteral("Only the administrator may check and repair logs."));
    return;
  }
  QString path = file_list_box1_->FullPath();
  if (path.isEmpty() && table1_.Active()) path = FromEnginePath(table1_.TableName());
  if (path.isEmpty()) {
    ShowMessage(QStringLiteral("Select the log to check in the list of logs first."));
    return;
  }
  repairlog(path);
}

void Tmainform::repairlog(const QString& path) {
  // This program's own open would keep the repair out like anybody's.
  if (table1_.Active() && QFileInfo(FromEnginePath(table1_.TableName())).canonicalFilePath() ==
                              QFileInfo(path).canonicalFilePath()) {
    table1_.Close();
  }
  if (dialogs_.repairlogform != nullptr) dialogs_.repairlogform->RepairLog(path);
  file_list_box1_->Update();
}

void Tmainform::DeleteLog1Click() {
  table1_.Close();
  if (dialogs_.delfileform != nullptr) dialogs_.delfileform->ShowModal();
  file_list_box1_->Update();
}

}  // namespace ombrel
