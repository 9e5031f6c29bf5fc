#include "app/ombrel_application.h"

#include <QtGlobal>

#include "app/about_form.h"
#include "app/del_file_form.h"
#include "app/faq_form.h"
#include "app/main_form.h"
#include "ui/application.h"
#include "ui/error_display.h"
#include "ui/hint_tracker.h"
#include "ui/password_dialog.h"
#include "users/get_user_form2.h"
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
  InstallEngineErrorHandler();
  InstallPasswordDialog();
  hint_tracker_ = std::make_unique<THintTracker>();
  // The windows, in their order of creation.
  mainform_ = std::make_unique<Tmainform>();
  delfileform_ = new Tdelfileform(mainform_.get());
  aboutforms_ = new Taboutforms(mainform_.get());
  faqform_ = new Tfaqform(mainform_.get());
  getuserform2_ = new Tgetuserform2(mainform_.get());
  mainform_->SetDialogs({delfileform_, aboutforms_, faqform_, getuserform2_});
}

TOmbrelApplication::~TOmbrelApplication() {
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
  return !Application().Terminated();
}

}  // namespace ombrel
