/*
 * Builds all of the program's windows once, connects them and runs start-up. The constructor
 * resets the shared application and run values and installs the desktop formats, the engine error
 * handler and the password dialog. It then creates the main window and each dialog as its child,
 * hands the dialogs over through SetDialogs and sets the callbacks. Start shows the main window;
 * an error there is shown, ends the application and marks the object failed. The destructor drops
 * the main window, and its children with it, before the hint tracker.
 */
#include "app/ombrel_application.h"

#include <QTextEdit>
#include <QtGlobal>

#include "app/about_form.h"
#include "app/del_file_form.h"
#include "app/faq_form.h"
#include "app/form_storage.h"
#include "app/main_form.h"
#include "app/repair_log_form.h"
#include "printing/p_form.h"
#include "printing/print_all_form.h"
#include "printing/print_form.h"
#include "records/edit_form.h"
#include "records/get_date_form.h"
#include "records/query_form.h"
#include "records/search_form.h"
#include "ui/application.h"
#include "ui/desktop_formats.h"
#include "ui/document_printer.h"
#include "ui/error_display.h"
#include "ui/hint_tracker.h"
#include "ui/password_dialog.h"
#include "users/add_user_form.h"
#include "users/del_users_form.h"
#include "users/get_user_form2.h"
#include "users/password_change_form.h"
#include "users/run_values.h"

// The program's pictures live in a resource file of the static library;
// Qt needs to be told of it by name, outside any namespace.
static void InitResources() {
  Q_INIT_RESOURCE(resources);
}

namespace ombrel {

TOmbrelApplication::TOmbrelApplication() {
  InitResources();
  Application().Reset();
  RunValues() = TRunValues();
  ApplyDesktopFormats();
  InstallEngineErrorHandler();
  InstallPasswordDialog();
  hint_tracker_ = std::make_unique<THintTracker>();
  // The windows, in their order of creation.
  mainform_ = std::make_unique<Tmainform>();
  // The editor, search and query windows work on the main window's table1 and data source, so the
  // main window must exist before them.
  editform_ = new Teditform(mainform_->table1(), mainform_->DataSource1(), mainform_.get());
  editform_storage_ = AttachFormStorage(*editform_, QStringLiteral("Teditform"));
  delfileform_ = new Tdelfileform(mainform_.get());
  delusersform_ = new Tdelusersform(mainform_.get());
  searchform_ = new Tsearchform(mainform_->table1(), mainform_.get());
  getdateform_ = new Tgetdateform(mainform_.get());
  // The query window is given the date window it uses, so getdateform_ has to be created first.
  queryform_ = new Tqueryform(mainform_->table1(), *getdateform_, mainform_.get());
  printform_ = new Tprintform(mainform_.get());
  printallform_ = new Tprintallform(mainform_.get());
  pform_ = new Tpform(mainform_.get());
  aboutforms_ = new Taboutforms(mainform_.get());
  faqform_ = new Tfaqform(mainform_.get());
  getuserform2_ = new Tgetuserform2(mainform_.get());
  adduserform_ = new Tadduserform(mainform_.get());
  passwordchangeform_ = new Tpasswordchangeform(mainform_.get());
  repairlogform_ = new Trepairlogform(mainform_.get());
  TMainFormDialogs dialogs;
  dialogs.delfileform = delfileform_;
  dialogs.aboutforms = aboutforms_;
  dialogs.faqform = faqform_;
  dialogs.getuserform2 = getuserform2_;
  dialogs.delusersform = delusersform_;
  dialogs.adduserform = adduserform_;
  dialogs.passwordchangeform = passwordchangeform_;
  dialogs.searchform = searchform_;
  dialogs.queryform = queryform_;
  dialogs.printform = printform_;
  dialogs.printallform = printallform_;
  dialogs.pform = pform_;
  dialogs.repairlogform = repairlogform_;
  mainform_->SetDialogs(dialogs);
  // ShowEditor is the call that DBNavPlus1Click and EditFollowUp make after filling in user and
  // date; it opens the editor modally.
  mainform_->ShowEditor = [this] { editform_->ShowModal(); };
  queryform_->ShowCloseQuery = [this] { mainform_->ShowCloseQuery(); };
  faqform_->OnPrint = [this] {
    PrintDocument(*faqform_->Text()->document(), QStringLiteral("FAQ"), faqform_);
  };
}

TOmbrelApplication::~TOmbrelApplication() {
  // The windows go first: the editor's settings are saved as it goes.
  mainform_.reset();
  hint_tracker_.reset();
}

bool TOmbrelApplication::Start() {
  try {
    mainform_->ShowAtStartup();
  } catch (const std::exception& error) {
    // An error before the program reaches its message loop ends it.
    ShowGeneralError(error);
    Application().Terminate();
    failed_ = true;
  }
  // Terminated can also be true without an error, as when the login is cancelled; Failed tells the
  // two cases apart.
  return !Application().Terminated();
}

}  // namespace ombrel
