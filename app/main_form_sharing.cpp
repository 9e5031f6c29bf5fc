// Tmainform: other users' changes. Several copies of the program may have
// one log open; each follows the others' changes to the log and to the data
// folder, and acts only on the record its user sees.
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "app/main_form.h"
#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/dataset/field.h"
#include "engine/files/data_file.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"

namespace ombrel {

void Tmainform::Refresh1Click() {
  // The list is read whatever its stamp says: a network drive may keep a
  // folder's time as it was.
  folder_stamp_ = QFileInfo(file_list_box1_->Directory()).lastModified();
  file_list_box1_->Update();
  refreshview();
}

void Tmainform::Timer1Timer() {
  // Idle only: never inside a command, a modal window or a running search,
  // and never while a record is being edited or inserted (refreshview).
  if (CommandRunning() || QApplication::activeModalWidget() != nullptr) return;
  // A failure here has no command to end and no user who asked; the next
  // command the user gives meets it and shows it, instead of a message box
  // every second.
  try {
    followothers();
    followdatafolder();
  } catch (const std::exception&) {
  }
}

void Tmainform::refreshview() {
  if (!table1_.Active() || data_source1_.State() != cairn::dsBrowse) return;
  table1_.FollowChanges();
  showstatus();
}

void Tmainform::followothers() {
  // ChangedByOthers reads one counter of each file, without a lock; only a
  // change costs more.
  if (table1_.Active() && data_source1_.State() == cairn::dsBrowse && table1_.ChangedByOthers())
    refreshview();
}

void Tmainform::checkshownrecord() {
  if (!table1_.Active() || data_source1_.State() != cairn::dsBrowse || table1_.IsEmpty()) return;
  // The record is known by its ID, the identity no change of another user
  // gives to another record.
  cairn::TField* id = table1_.FindField("ID");
  if (id == nullptr) {
    refreshview();
    return;
  }
  int64_t shown = id->AsInteger();
  refreshview();
  if (!table1_.IsEmpty() && id->AsInteger() == shown) return;
  // Another user's edit may have moved it in the order: it is still the
  // record the user chose.
  if (table1_.Locate("ID", {cairn::TVariant(shown)}, {})) {
    showstatus();
    return;
  }
  cairn::RaiseError(cairn::kErrRecordNotFound, table1_.Handle()->FileName());
}

void Tmainform::table1RecordGone(const cairn::EDatabaseError& error) {
  auto* engine_error = dynamic_cast<const cairn::ECairnEngineError*>(&error);
  if (engine_error == nullptr || engine_error->ErrorCode() != cairn::kErrRecordNotFound) return;
  QTimer::singleShot(0, this, [this] { RunCommand([this] { refreshview(); }); });
}

void Tmainform::checkwritable() {
  if (table1_.Active() && !table1_.CanModify())
    cairn::RaiseError(cairn::kErrAccessDenied, table1_.Handle()->FileName());
}

void Tmainform::watchdatafolder() {
  const QString& folder = file_list_box1_->Directory();
  folder_stamp_ = QFileInfo(folder).lastModified();
  if (folder_watcher_ == nullptr) {
    folder_watcher_ = new QFileSystemWatcher(this);
    // Logs that others create or delete show or go at once where the file
    // system tells; Timer1 looks at the folder's time where it does not
    // (network drives).
    connect(folder_watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
      if (CommandRunning()) return;  // Timer1 follows once the command is over
      RunCommand([this] { followdatafolder(); });
    });
  }
  if (!folder_watcher_->directories().isEmpty())
    folder_watcher_->removePaths(folder_watcher_->directories());
  folder_watcher_->addPath(folder);
}

void Tmainform::followdatafolder() {
  QDateTime stamp = QFileInfo(file_list_box1_->Directory()).lastModified();
  if (stamp == folder_stamp_) return;
  folder_stamp_ = stamp;
  file_list_box1_->Update();
}

void Tmainform::showcaption() {
  setWindowTitle(table1_.Active() && !table1_.CanModify() ? QStringLiteral("Ombrel (read-only)")
                                                          : QStringLiteral("Ombrel"));
}

}  // namespace ombrel
