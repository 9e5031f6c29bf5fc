// Session components: the default session and the engine's start and stop,
// further sessions with engine sessions of their own, session names and
// automatic names, the private directory, passwords and the password
// callback.
#include "engine/table/cairn_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/table/cairn_database.h"
#include "tests/engine/session_test_support.h"

namespace cairn::test {
namespace {

using SessionTest = SessionListTest;

// The list's default session exists before the engine starts. Activating it initializes the engine
// and makes the default engine session current. Deactivating it stops the engine, so Current()
// raises 10758. Any later use, such as adding a password, activates it again.
TEST_F(SessionTest, TheDefaultSessionStartsAndStopsTheEngine) {
  TCairnSessionList& list = TCairnSessionList::Instance();
  TCairnSession& session = list.DefaultSession();
  EXPECT_EQ(list.Sessions(), std::vector<TCairnSession*>{&session});
  EXPECT_EQ(session.Name(), "Default");
  EXPECT_EQ(session.SessionName(), "Default");
  EXPECT_STREQ(session.EngineVersion(), "1.21");
  // The engine version is fixed, and setting it has no effect.
  session.SetEngineVersion("2.0");
  EXPECT_STREQ(session.EngineVersion(), "1.21");
  EXPECT_FALSE(session.Active());
  // An empty name and "Default" in any case both find the default session.
  EXPECT_EQ(&list.FindSession(""), &session);
  EXPECT_EQ(&list.FindSession("dEFAULT"), &session);

  session.SetActive(true);
  EXPECT_TRUE(TEngine::Initialized());
  EXPECT_EQ(&session.EngineSession(), TEngine::DefaultSession());
  EXPECT_EQ(TFileSession::Current(), TEngine::DefaultSession());

  session.SetActive(false);
  EXPECT_FALSE(TEngine::Initialized());
  EXPECT_EQ(TFileSession::CurrentOrNull(), nullptr);
  EXPECT_EQ(ErrorOf([] { TFileSession::Current(); }), "engine error 10758");

  // Any use through the session starts the engine again.
  session.AddPassword("x");
  EXPECT_TRUE(session.Active());
  EXPECT_TRUE(TEngine::Initialized());
}

// Shutdown frees the singleton list and stops the engine. A session still alive is deactivated and
// dropped from the list. Activating it again creates a new list and registers it there.
TEST_F(SessionTest, ShutdownFreesTheListAndStopsTheEngine) {
  Default().SetActive(true);
  TCairnSessionList::Shutdown();
  EXPECT_EQ(TCairnSessionList::InstanceOrNull(), nullptr);
  EXPECT_FALSE(TEngine::Initialized());
  // A session that outlives the list is left inactive and unlisted, and can
  // join the next list.
  auto kept = std::make_unique<TCairnSession>();
  kept->SetSessionName("Kept");
  kept->SetActive(true);
  TCairnSessionList::Shutdown();
  EXPECT_FALSE(kept->Active());
  EXPECT_EQ(TCairnSessionList::Instance().FindSessionOrNull("Kept"), nullptr);
  kept->SetActive(true);
  EXPECT_EQ(TCairnSessionList::Instance().FindSessionOrNull("Kept"), kept.get());
  kept.reset();
  // After kept is freed, only the new list's default session remains.
  EXPECT_EQ(TCairnSessionList::Instance().Sessions().size(), 1u);
}

// OnStartup runs on every activation attempt before the name is checked, so a failing attempt
// still counts. A handler can set the name and even use the session while it is being activated.
TEST_F(SessionTest, ActivationCallsOnStartupBeforeItChecksTheName) {
  TCairnSession session;
  int startups = 0;
  session.OnStartup = [&](TCairnSession& sender) {
    EXPECT_EQ(&sender, &session);
    ++startups;
  };
  EXPECT_EQ(ErrorOf([&] { session.SetActive(true); }), "Session name is missing.");
  EXPECT_EQ(startups, 1);
  EXPECT_FALSE(session.Active());

  // A handler may name the session, and may use it at once.
  session.OnStartup = [&](TCairnSession& sender) {
    ++startups;
    sender.SetSessionName("Named");
    sender.AddPassword("early");
  };
  session.SetActive(true);
  EXPECT_EQ(startups, 2);
  EXPECT_TRUE(session.Active());
  // The password added inside the handler reached the engine session.
  EXPECT_EQ(session.EngineSession().Passwords().Items(), std::vector<std::string>{"early"});
}

// Activating a non-default session also activates the default one, gives the new session a
// separate engine session, and makes that current. Errors raised under its lock are recorded only
// in its own context.
TEST_F(SessionTest, ASecondSessionHasItsOwnEngineSessionAndErrorContext) {
  TCairnSession second;
  second.SetSessionName("Second");
  second.SetActive(true);
  EXPECT_TRUE(Default().Active());
  TFileSession& own = second.EngineSession();
  EXPECT_NE(&own, TEngine::DefaultSession());
  EXPECT_EQ(TFileSession::Current(), &own);

  {
    // The lock makes second's engine session current, so the raise below records its context
    // there.
    TSessionLock lock(second);
    EXPECT_EQ(ErrorOf([] { RaiseError(kErrReadFailed, "second.dat"); }), "engine error 9217");
  }
  EXPECT_EQ(own.Context().file, "second.dat");
  EXPECT_EQ(TEngine::DefaultSession()->Context().file, "");

  // Locking (nested) makes a session's engine session current.
  Default().Lock();
  Default().Lock();
  EXPECT_EQ(TFileSession::Current(), TEngine::DefaultSession());
  Default().Unlock();
  Default().Unlock();
  second.Lock();
  EXPECT_EQ(TFileSession::Current(), &own);
  second.Unlock();

  second.SetActive(false);
  EXPECT_TRUE(Default().Active());
  // Deactivating second returns the current engine session to the default one.
  EXPECT_EQ(TFileSession::Current(), TEngine::DefaultSession());

  // The other sessions run on the engine: stopping it deactivates them.
  second.SetActive(true);
  Default().SetActive(false);
  EXPECT_FALSE(second.Active());
  EXPECT_FALSE(TEngine::Initialized());
}

// Session names are unique ignoring case, and the default session's name counts too. FindSession
// raises on an unknown name, while FindSessionOrNull returns null. Renaming is refused while the
// session is active, and a rename frees the old name.
TEST_F(SessionTest, SessionNamesAreUniqueAndFixedWhileActive) {
  TCairnSession first;
  first.SetSessionName("First");
  TCairnSession second;
  TCairnSessionList& list = TCairnSessionList::Instance();

  EXPECT_EQ(ErrorOf([&] { second.SetSessionName("FIRST"); }), "Session name FIRST already exists.");
  EXPECT_EQ(ErrorOf([&] { second.SetSessionName("default"); }),
            "Session name default already exists.");
  EXPECT_EQ(ErrorOf([&] { list.FindSession("Nowhere"); }), "Session name Nowhere is not valid.");
  EXPECT_EQ(list.FindSessionOrNull("Nowhere"), nullptr);
  EXPECT_EQ(&list.FindSession("first"), &first);

  first.SetActive(true);
  EXPECT_EQ(ErrorOf([&] { first.SetSessionName("Renamed"); }),
            "Cannot perform this operation on an active session.");
  first.SetActive(false);
  first.SetSessionName("Renamed");
  EXPECT_EQ(list.FindSessionOrNull("First"), nullptr);
  EXPECT_EQ(&list.FindSession("Renamed"), &first);
  second.SetSessionName("First");
  EXPECT_EQ(&list.FindSession("First"), &second);
}

// An auto name is the component name, an underscore and the lowest number not held by another auto
// session, counted across all names. Turning a's auto naming off frees 1, even though a keeps the
// text "Session1_1", and freeing b frees 2, so c gets 1 and d gets 2.
TEST_F(SessionTest, AutoSessionNamesTakeTheLowestFreeNumber) {
  int form_a = 0, form_b = 0, form_c = 0;
  TCairnSession a(&form_a);
  a.SetName("Session1");
  a.SetAutoSessionName(true);
  EXPECT_EQ(a.SessionName(), "Session1_1");
  auto b = std::make_unique<TCairnSession>(&form_b);
  b->SetName("Session1");
  b->SetAutoSessionName(true);
  EXPECT_EQ(b->SessionName(), "Session1_2");

  // Freed numbers are taken again, lowest first.
  a.SetAutoSessionName(false);
  b.reset();
  EXPECT_EQ(a.SessionName(), "Session1_1");
  TCairnSession c(&form_c);
  c.SetName("Other");
  c.SetAutoSessionName(true);
  EXPECT_EQ(c.SessionName(), "Other_1");
  TCairnSession d(&form_b);
  d.SetName("Next");
  d.SetAutoSessionName(true);
  EXPECT_EQ(d.SessionName(), "Next_2");
  EXPECT_EQ(&TCairnSessionList::Instance().FindSession("next_2"), &d);
}

// Auto naming is refused while the session is active. Once it is on, the name cannot be set by
// hand, and a second session cannot be constructed on the same owner. Two sessions on one owner
// block auto naming. A number whose name is held by a manual session is refused without being used
// up.
TEST_F(SessionTest, AutoSessionRulesRaiseTheirTexts) {
  int form = 0, crowded = 0, clash = 0;
  TCairnSession session(&form);
  session.SetName("S");
  session.SetSessionName("Manual");
  session.SetActive(true);
  EXPECT_EQ(ErrorOf([&] { session.SetAutoSessionName(true); }),
            "Cannot perform this operation on an active session.");
  session.SetActive(false);
  session.SetAutoSessionName(true);
  EXPECT_EQ(ErrorOf([&] { session.SetSessionName("Manual"); }),
            "Cannot perform this operation on the active auto-session.");
  EXPECT_EQ(ErrorOf([&] { TCairnSession another(&form); }), "This auto-session already exists.");
  // The active auto session may still become active.
  session.SetActive(true);
  EXPECT_TRUE(session.Active());

  TCairnSession one(&crowded);
  TCairnSession two(&crowded);
  // one and two share an owner, so neither of them may take auto naming.
  EXPECT_EQ(ErrorOf([&] { one.SetAutoSessionName(true); }),
            "The active auto-session can be the only active session.");
  EXPECT_FALSE(one.AutoSessionName());

  // A name that another session already holds is refused, and its number
  // stays free.
  TCairnSession holder;
  holder.SetSessionName("X_2");
  TCairnSession clashing(&clash);
  clashing.SetName("X");
  // Number 1 is held by "S_1", so clashing would get 2, and "X_2" is already a manual session's
  // name.
  EXPECT_EQ(ErrorOf([&] { clashing.SetAutoSessionName(true); }),
            "Session name X_2 already exists.");
  EXPECT_FALSE(clashing.AutoSessionName());
  holder.SetSessionName("Y");
  clashing.SetAutoSessionName(true);
  EXPECT_EQ(clashing.SessionName(), "X_2");
}

// Turning auto naming on moves every database of the same owner to the new name, whether it named
// another session or none. Databases of other owners keep their names.
TEST_F(SessionTest, AnAutoSessionTakesTheDatabasesOfItsOwner) {
  int form = 0, elsewhere = 0;
  TCairnDatabase mine(&form);
  mine.SetSessionName("Old");
  TCairnDatabase unnamed(&form);
  TCairnDatabase other(&elsewhere);
  other.SetSessionName("Old");
  TCairnSession session(&form);
  session.SetName("Form");
  session.SetAutoSessionName(true);
  EXPECT_EQ(mine.SessionName(), "Form_1");
  EXPECT_EQ(unnamed.SessionName(), "Form_1");
  EXPECT_EQ(other.SessionName(), "Old");
  EXPECT_EQ(session.Databases(), (std::vector<TCairnDatabase*>{&mine, &unnamed}));

  // An open database of the owner cannot follow: those switched before it
  // are put back and the session keeps its name.
  session.SetAutoSessionName(false);
  TCairnSession plain;
  plain.SetSessionName("Plain");
  mine.SetSessionName("Plain");
  TCairnDatabase open(&form);
  open.SetSessionName("Plain");
  open.SetDatabaseName("Logs");
  open.Open();
  // The switch is all or nothing. mine was moved before the open database refused, and it is put
  // back to "Plain".
  EXPECT_EQ(ErrorOf([&] { session.SetAutoSessionName(true); }),
            "Cannot perform this operation on an open database.");
  EXPECT_FALSE(session.AutoSessionName());
  // Turning auto naming off left the text "Form_1", and the failed attempt did not change it.
  EXPECT_EQ(session.SessionName(), "Form_1");
  EXPECT_EQ(mine.SessionName(), "Plain");
  EXPECT_EQ(open.SessionName(), "Plain");
  open.Close();
  session.SetAutoSessionName(true);
  EXPECT_EQ(session.SessionName(), "Form_1");
  EXPECT_EQ(mine.SessionName(), "Form_1");
  EXPECT_EQ(open.SessionName(), "Form_1");
}

// Setting the private directory activates the session. The getter returns it upper-cased, while
// the engine session keeps it as given and receives it again on reactivation. The default
// session's engine session has none.
TEST_F(SessionTest, ThePrivateDirectoryReadsBackInUpperCaseAndSurvivesReactivation) {
  TCairnSession session;
  session.SetSessionName("Private");
  session.SetPrivateDir("/tmp/Mixed/dir");
  EXPECT_TRUE(session.Active());
  EXPECT_EQ(session.PrivateDir(), "/TMP/MIXED/DIR");
  EXPECT_EQ(session.EngineSession().PrivateDir(), "/tmp/Mixed/dir");

  session.SetActive(false);
  session.SetActive(true);
  EXPECT_EQ(session.EngineSession().PrivateDir(), "/tmp/Mixed/dir");
  EXPECT_EQ(Default().EngineSession().PrivateDir(), "");
}

// Passwords are kept in insertion order and compared with case; empty passwords and exact
// duplicates are skipped. Removing one that matches only when case is ignored, or matches nothing,
// does nothing.
TEST_F(SessionTest, PasswordListKeepsDistinctNonEmptyPasswordsInOrder) {
  TCairnSession& session = Default();
  for (const char* password : {"Secret", "secret", "", "Secret", "other"})
    session.AddPassword(password);
  const TPasswordList& list = session.EngineSession().Passwords();
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"Secret", "secret", "other"}));

  session.RemovePassword("SECRET");
  session.RemovePassword("missing");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"Secret", "secret", "other"}));
  session.RemovePassword("Secret");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"secret", "other"}));
  session.RemoveAllPasswords();
  EXPECT_TRUE(list.Items().empty());
}

// Each session's engine session has its own password list, and reactivation starts with an empty
// one.
TEST_F(SessionTest, PasswordsBelongToOneActivationOfOneSession) {
  TCairnSession second;
  second.SetSessionName("Second");
  Default().AddPassword("mine");
  second.AddPassword("yours");
  EXPECT_EQ(Default().EngineSession().Passwords().Items(), std::vector<std::string>{"mine"});
  EXPECT_EQ(second.EngineSession().Passwords().Items(), std::vector<std::string>{"yours"});
  second.SetActive(false);
  second.SetActive(true);
  EXPECT_TRUE(second.EngineSession().Passwords().Items().empty());
}

// With neither OnPassword nor a dialog hook set, AskPassword returns false. With a hook, the
// hook's result is returned. With OnPassword assigned, the hook is skipped and the handler's
// Continue flag, which starts false, is the result.
TEST_F(SessionTest, AskPasswordUsesOnPasswordThenTheDialogElseGivesUp) {
  TCairnSession& session = Default();
  EXPECT_FALSE(session.AskPassword());

  std::vector<TCairnSession*> shown;
  bool dialog_ok = true;
  SetPasswordDialogHook([&](TCairnSession& for_session) {
    shown.push_back(&for_session);
    for_session.AddPassword("typed");
    return dialog_ok;
  });
  EXPECT_TRUE(session.AskPassword());
  dialog_ok = false;
  EXPECT_FALSE(session.AskPassword());
  EXPECT_EQ(shown, (std::vector<TCairnSession*>{&session, &session}));
  // A password confirmed in the dialog stays, right or wrong.
  EXPECT_TRUE(session.EngineSession().Passwords().Contains("typed"));

  // OnPassword, when assigned, is asked instead; Continue starts false.
  std::vector<bool> started_with;
  bool answer = false;
  session.OnPassword = [&](TCairnSession& sender, bool& continue_) {
    EXPECT_EQ(&sender, &session);
    started_with.push_back(continue_);
    if (answer) continue_ = true;
  };
  EXPECT_FALSE(session.AskPassword());
  answer = true;
  EXPECT_TRUE(session.AskPassword());
  EXPECT_EQ(started_with, (std::vector<bool>{false, false}));
  // The dialog was not shown for either OnPassword call.
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace cairn::test
