// TOmbrelApplication: the program's windows and start-up. The windows are
// created once, in a fixed order, and live until the program ends; the main
// window then shows, restores its settings and asks who is working.
#pragma once

#include <memory>

namespace ombrel {

class TFormStorage;
class THintTracker;
class Teditform;
class Tmainform;
class Tdelfileform;
class Trepairlogform;
class Tdelusersform;
class Tadduserform;
class Tpasswordchangeform;
class Tsearchform;
class Tqueryform;
class Tgetdateform;
class Tprintform;
class Tprintallform;
class Tpform;
class Taboutforms;
class Tfaqform;
class Tgetuserform2;

class TOmbrelApplication {
 public:
  TOmbrelApplication();
  ~TOmbrelApplication();
  TOmbrelApplication(const TOmbrelApplication&) = delete;
  TOmbrelApplication& operator=(const TOmbrelApplication&) = delete;

  // Shows the main window and logs a user in. False when the program must
  // end now (the login was cancelled, or start-up failed: the error has been
  // shown).
  bool Start();
  // Start-up ended with an error (shown already).
  bool Failed() const { return failed_; }

  Tmainform& mainform() const { return *mainform_; }
  Teditform& editform() const { return *editform_; }
  Tdelfileform& delfileform() const { return *delfileform_; }
  Taboutforms& aboutforms() const { return *aboutforms_; }
  Tfaqform& faqform() const { return *faqform_; }
  Tgetuserform2& getuserform2() const { return *getuserform2_; }
  Tdelusersform& delusersform() const { return *delusersform_; }
  Tadduserform& adduserform() const { return *adduserform_; }
  Tpasswordchangeform& passwordchangeform() const { return *passwordchangeform_; }
  Tsearchform& searchform() const { return *searchform_; }
  Tqueryform& queryform() const { return *queryform_; }
  Tgetdateform& getdateform() const { return *getdateform_; }
  Tprintform& printform() const { return *printform_; }
  Tprintallform& printallform() const { return *printallform_; }
  Tpform& pform() const { return *pform_; }
  Trepairlogform& repairlogform() const { return *repairlogform_; }

 private:
  std::unique_ptr<THintTracker> hint_tracker_;
  // The main window owns the others (they are its children), so they go
  // with it.
  std::unique_ptr<Tmainform> mainform_;
  Teditform* editform_ = nullptr;
  std::unique_ptr<TFormStorage> editform_storage_;
  Tdelfileform* delfileform_ = nullptr;
  Trepairlogform* repairlogform_ = nullptr;
  Taboutforms* aboutforms_ = nullptr;
  Tfaqform* faqform_ = nullptr;
  Tgetuserform2* getuserform2_ = nullptr;
  Tdelusersform* delusersform_ = nullptr;
  Tadduserform* adduserform_ = nullptr;
  Tpasswordchangeform* passwordchangeform_ = nullptr;
  Tsearchform* searchform_ = nullptr;
  Tqueryform* queryform_ = nullptr;
  Tgetdateform* getdateform_ = nullptr;
  Tprintform* printform_ = nullptr;
  Tprintallform* printallform_ = nullptr;
  Tpform* pform_ = nullptr;
  bool failed_ = false;
};

}  // namespace ombrel
