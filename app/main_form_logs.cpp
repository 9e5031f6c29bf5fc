// Tmainform: the log files. Creating a log from the template, opening one
// into table1 by a double click, closing it, and deleting logs.
#include <QFile>

#include "app/del_file_form.h"
#include "app/log_files.h"
#include "app/log_names.h"
#include "app/main_form.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/file_list_box.h"
#include "users/run_values.h"

namespace ombrel {
namespace {

const char* const kExtensions[] = {".dat", ".idx", ".blb"};

}  // namespace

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
  // Each copy is tried whatever became of the one before; what was made
  // shows in the list.
  for (const char* extension : kExtensions) {
    QFile::copy(progpath + QStringLiteral("datamast") + QLatin1String(extension),
                data_folder + QLatin1Char('/') + name + QLatin1String(extension));
  }
  file_list_box1_->Update();
}

void Tmainform::FileListBox1DblClick() {
  table1_.Close();
  QString path = file_list_box1_->FullPath();
  if (path.isEmpty()) return;
  table1_.SetTableName(ToEnginePath(path));
  // The sort order is chosen after the open from the remembered index
  // name; an index name kept from another log could make this log fail.
  table1_.SetIndexName(std::string());
  table1_.Open();
  table1_.SetFilter(std::string());
  table1_.SetFiltered(false);
}

void Tmainform::Print1Click() {
  table1_.Close();
}

void Tmainform::DeleteLog1Click() {
  table1_.Close();
  if (dialogs_.delfileform != nullptr) dialogs_.delfileform->ShowModal();
  file_list_box1_->Update();
}

}  // namespace ombrel
