#include "app/repair_log_form.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/files/table_files.h"
#include "engine/table/cairn_table.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/work_progress.h"
#include "users/run_values.h"

namespace ombrel {

Trepairlogform::Trepairlogform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("repairlogform"));
  setWindowTitle(QStringLiteral("Check and Repair Log"));
  // F1 opens the help at "Checking and repairing logs".
  SetHelpContext(12000);
  resize(560, 360);
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setWordWrap(true);
  memo1_ = new QPlainTextEdit(this);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  close_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                           QStringLiteral("Close"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1_);
  layout->addWidget(memo1_, 1);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void Trepairlogform::Say(const QString& line) {
  memo1_->appendPlainText(line);
}

bool Trepairlogform::RepairLog(const QString& path) {
  const QString file_name = QFileInfo(path).fileName();
  const QString name = QFileInfo(path).completeBaseName();
  memo1_->clear();
  // The copy first, made by the engine with the log held exclusively: it
  // fails while anybody has the log open, and then nothing at all is done.
  backup_folder_ = RunValues().progpath + QStringLiteral("backup/") + name + QLatin1Char('-') +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  if (!QDir().mkpath(backup_folder_)) {
    ShowMessage(QStringLiteral("Could not make the folder %1 for a copy of %2.  Nothing was "
                               "checked.")
                    .arg(QDir::toNativeSeparators(backup_folder_), file_name));
    return false;
  }
  try {
    cairn::CopyTable(ToEnginePath(path),
                     ToEnginePath(backup_folder_ + QLatin1Char('/') + QFileInfo(path).fileName()));
  } catch (const cairn::ECairnEngineError& error) {
    QDir().rmdir(backup_folder_);
    if (error.ErrorCode() != cairn::kErrAccessDenied) throw;
    ShowMessage(file_name + QStringLiteral(" is in use by another user and was not checked.  "
                                           "Ask everyone to close it, then try again."));
    return false;
  }
  label1_->setText(QStringLiteral("%1: a copy of its files as they were is in %2.")
                       .arg(file_name, QDir::toNativeSeparators(backup_folder_)));
  try {
    CheckAndRepair(path);
  } catch (const std::exception& error) {
    Say(ErrorMessageOf(error));
    Say(QStringLiteral("The check or repair of %1 did not finish.").arg(file_name));
  }
  ShowModal();
  return true;
}

void Trepairlogform::CheckAndRepair(const QString& path) {
  const QString file_name = QFileInfo(path).fileName();
  cairn::TCairnTable table;
  table.SetTableName(ToEnginePath(path));
  table.SetLockRetryCount(15);
  table.SetLockWaitTime(100);
  Say(QStringLiteral("Checking %1").arg(file_name));
  std::vector<std::string> problems;
  {
    TWorkProgress progress(this, QStringLiteral("Checking %1").arg(file_name), 0);
    problems = table.VerifyTable();
  }
  for (const std::string& problem : problems)
    Say(FromEngine(problem));
  if (problems.empty()) {
    Say(QStringLiteral("No problems found; nothing was changed."));
    return;
  }
  Say(QStringLiteral("Repairing %1").arg(file_name));
  // The repair holds the log exclusively from its start to its end; it
  // cannot be stopped half-way, so the progress offers no way out that
  // would leave the log half repaired.
  TWorkProgress progress(this, QStringLiteral("Repairing %1").arg(file_name), 100);
  table.OnRepairLog = [this](cairn::TCairnTable&, const std::string& message) {
    Say(FromEngine(message));
  };
  table.OnRepairProgress = [&progress](cairn::TCairnTable&, int, uint16_t percent_done) {
    progress.Step(percent_done);
  };
  table.RepairTable();
  Say(QStringLiteral("Repair finished."));
  // What the repair left is checked again, so that the administrator sees
  // whether the log is now in order.
  std::vector<std::string> left = table.VerifyTable();
  for (const std::string& problem : left)
    Say(FromEngine(problem));
  Say(left.empty()
          ? QStringLiteral("%1 is in order now.").arg(file_name)
          : QStringLiteral("%1 still has problems the repair could not fix.").arg(file_name));
}

}  // namespace ombrel
